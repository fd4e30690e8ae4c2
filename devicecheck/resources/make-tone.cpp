// Writes the speaker check's test sound: 15 s of soft three-note chimes,
// PCM WAV, 48000 Hz, 2 channels, 16 bit. Run by the build; the file is not
// kept in the source tree.
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <vector>

namespace {
// Writes the low byte first, as WAV requires, whatever the byte order of the machine running the
// build.
void put16(std::vector<unsigned char>& out, uint16_t v)
{
    out.push_back(static_cast<unsigned char>(v & 0xFF));
    out.push_back(static_cast<unsigned char>(v >> 8));
}
// Low half first: 48000 (0xBB80) becomes 80 BB 00 00.
void put32(std::vector<unsigned char>& out, uint32_t v)
{
    put16(out, static_cast<uint16_t>(v & 0xFFFF));
    put16(out, static_cast<uint16_t>(v >> 16));
}
} // namespace

int main(int argc, char** argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: make-tone OUTPUT.wav\n");
        return 2;
    }
    const uint32_t rate = 48000, seconds = 15, channels = 2;
    const uint32_t frames = rate * seconds;
    const double notes[] = {523.25, 659.25, 783.99, 659.25};
    const double noteLength = 0.5;
    const double pi = 3.14159265358979323846;

    std::vector<unsigned char> data;
    data.reserve(frames * channels * 2 + 44);
    for (uint32_t i = 0; i < frames; ++i) {
        const double t = static_cast<double>(i) / rate;
        // Number of the half-second note this frame falls in; the four entries repeat every two
        // seconds.
        const int note = static_cast<int>(t / noteLength);
        const double local = t - note * noteLength;
        // Rises linearly over the first 5 ms (local * 200 reaches 1 at 0.005) and decays to about
        // 0.14 at the note's end. Starting from zero avoids a click at each change of note.
        const double envelope = std::exp(-4.0 * local) * std::fmin(1.0, local * 200.0);
        const double f = notes[note % 4];
        const double sample = 0.35 * envelope * (std::sin(2 * pi * f * t) + 0.3 * std::sin(4 * pi * f * t));
        // The sum stays within 0.35 * 1.3 = 0.455, about 14909 of 32767, so the cast cannot
        // overflow.
        const auto value = static_cast<int16_t>(std::lround(sample * 32767.0));
        for (uint32_t c = 0; c < channels; ++c)
            put16(data, static_cast<uint16_t>(value));
    }

    std::vector<unsigned char> out;
    out.insert(out.end(), {'R', 'I', 'F', 'F'});
    // The size of all that follows this field: 36 header bytes plus 2880000 of samples.
    put32(out, static_cast<uint32_t>(36 + data.size()));
    out.insert(out.end(), {'W', 'A', 'V', 'E', 'f', 'm', 't', ' '});
    put32(out, 16);
    put16(out, 1);
    put16(out, static_cast<uint16_t>(channels));
    put32(out, rate);
    put32(out, rate * channels * 2);
    put16(out, static_cast<uint16_t>(channels * 2));
    put16(out, 16);
    out.insert(out.end(), {'d', 'a', 't', 'a'});
    put32(out, static_cast<uint32_t>(data.size()));
    out.insert(out.end(), data.begin(), data.end());

    FILE* f = std::fopen(argv[1], "wb");
    if (!f)
        return 1;
    const bool ok = std::fwrite(out.data(), 1, out.size(), f) == out.size();
    // Buffered bytes may fail to reach the disk only at closing, so fclose counts too. It stands
    // first so that the file is closed even after a short write.
    return (std::fclose(f) == 0 && ok) ? 0 : 1;
}

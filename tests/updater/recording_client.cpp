// A stand-in client: appends its arguments, one per line, followed by "--",
// to "kobalu-args.txt" in its own folder, then ends.
#include <climits>
#include <cstdio>
#include <string>
// Finds its own folder through /proc, as the real client would.
#include <unistd.h>

int main(int argc, char* argv[])
{
    char self[PATH_MAX] = {};
    const ssize_t n = readlink("/proc/self/exe", self, sizeof(self) - 1);
    if (n <= 0)
        return 1;
    std::string dir(self, size_t(n));
    dir = dir.substr(0, dir.rfind('/'));
    FILE* out = std::fopen((dir + "/kobalu-args.txt").c_str(), "a");
    if (!out)
        return 1;
    for (int i = 1; i < argc; ++i)
        std::fprintf(out, "%s\n", argv[i]);
    std::fprintf(out, "--\n");
    std::fclose(out);
    return 0;
}

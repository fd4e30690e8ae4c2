// Stands in for a companion program: records its arguments and, for the
// browser, its standard input, then stays up while a ".hold" file exists.
#include <chrono>
#include <cstdlib>
#include <fstream>
#include <iostream>
#include <iterator>
#include <string>
#include <thread>
// A tiny stand-in program without Qt: it finds itself through /proc and
// names its record after its own pid.
#include <sys/stat.h>
#include <unistd.h>

static bool exists(const std::string& path)
{
    struct stat st;
    return ::stat(path.c_str(), &st) == 0;
}

int main(int argc, char** argv)
{
    char self[4096] = {0};
    const ssize_t n = ::readlink("/proc/self/exe", self, sizeof(self) - 1);
    std::string exe = n > 0 ? std::string(self, size_t(n)) : std::string(argv[0]);
    const std::string dir = exe.substr(0, exe.rfind('/'));
    const std::string name = exe.substr(exe.rfind('/') + 1);

    std::string input;
    if (name == "Pagora")
        input.assign(std::istreambuf_iterator<char>(std::cin), std::istreambuf_iterator<char>());

    const std::string base = dir + "/" + name + "-" + std::to_string(::getpid());
    {
        std::ofstream out(base + ".tmp", std::ios::binary);
        out << "argc=" << (argc - 1) << "\n";
        for (int i = 1; i < argc; ++i)
            out << "arg=" << argv[i] << "\n";
        // The one variable the client changes for itself and must hand on as it was.
        const char* gl = std::getenv("QT_XCB_GL_INTEGRATION");
        out << "gl=" << (gl ? gl : "(unset)") << "\n";
        out << "stdin=" << input;
    }
    ::rename((base + ".tmp").c_str(), (base + ".rec").c_str());

    const std::string hold = dir + "/" + name + ".hold";
    for (int i = 0; i < 6000 && exists(hold); ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    return 0;
}

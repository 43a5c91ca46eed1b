// Reads one key from INI files of blank lines of growing size, with the profile functions that
// read and write settings.ini, and prints the time of one read, its speed and the peak memory,
// one "name=value" line each. The time grows with the size and the memory stays where it is.
//
//   velmora_profile_bench [MEGABYTES...]      (default: 10 20 40)

#include "platform/Profile.h"

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <sys/resource.h>
#include <unistd.h>
#include <vector>

namespace {

namespace fs = std::filesystem;

long PeakMegabytes() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_maxrss / 1024;
}

void WriteBlankLines(const fs::path& file, int megabytes) {
    std::ofstream out(file, std::ios::binary);
    const std::string megabyte(1 << 20, '\n');
    for (int i = 0; i < megabytes; ++i) {
        out << megabyte;
    }
    out << "[Options]\ntxtOutputFolder=/found\n";
}

} // namespace

int main(int argc, char** argv) {
    const fs::path folder =
        fs::temp_directory_path() / ("velmora-profile-bench-" + std::to_string(getpid()));
    fs::create_directories(folder);
    const fs::path file = folder / "settings.ini";
    int status = 0;
    std::vector<int> sizes;
    for (int i = 1; i < argc; ++i) {
        sizes.push_back(std::atoi(argv[i]));
    }
    if (sizes.empty()) {
        sizes = {10, 20, 40};
    }
    for (const int megabytes : sizes) {
        WriteBlankLines(file, megabytes);
        const auto start = std::chrono::steady_clock::now();
        const std::string value =
            platform::GetPrivateProfileString("Options", "txtOutputFolder", "", 256, file.string());
        const double seconds =
            std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        if (value != "/found") {
            std::fprintf(stderr, "the key was not found in %d MB\n", megabytes);
            status = 1;
        }
        std::printf("megabytes=%d seconds=%.3f megabytes_per_second=%.0f peak_mb=%ld\n", megabytes,
                    seconds, megabytes / seconds, PeakMegabytes());
    }
    fs::remove_all(folder);
    return status;
}

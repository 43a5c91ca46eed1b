#include "ReplaceFile.h"

#include "ImagingError.h"

#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <unistd.h>

namespace imaging {

namespace {

std::string ErrorText(const std::string& what, int error) {
    return what + ": " + std::strerror(error);
}

// Opens a new, hidden file of a name of its own in `folder`. With O_EXCL no other file is ever
// opened; the names carry the process id and a counter, so names left behind by a process that
// died are stepped over.
std::pair<int, std::string> CreateTemporaryFile(const std::filesystem::path& folder) {
    static std::atomic<unsigned> counter{0};
    constexpr int kAttempts = 100;
    for (int attempt = 0; attempt < kAttempts; ++attempt) {
        const std::string name = (folder / (".velmora-" + std::to_string(getpid()) + "-" +
                                            std::to_string(counter++) + ".tmp"))
                                     .string();
        const int fd = open(name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        if (fd >= 0) {
            return {fd, name};
        }
        if (errno != EEXIST) {
            throw ImagingError(ErrorText("cannot create a file in " + folder.string(), errno));
        }
    }
    throw ImagingError("cannot find a free temporary file name in " + folder.string());
}

void WriteAll(int fd, std::span<const unsigned char> data) {
    while (!data.empty()) {
        const ssize_t written = write(fd, data.data(), data.size());
        if (written >= 0) {
            data = data.subspan(static_cast<std::size_t>(written));
        } else if (errno != EINTR) {
            throw ImagingError(ErrorText("cannot write", errno));
        }
    }
}

} // namespace

void ReplaceFile(const std::string& path, std::span<const unsigned char> data) {
    ReplaceFile(path, [&](int fd) { WriteAll(fd, data); });
}

void ReplaceFile(const std::string& path, const std::function<void(int descriptor)>& write) {
    std::filesystem::path folder = std::filesystem::path(path).parent_path();
    if (folder.empty()) {
        folder = ".";
    }
    const auto [fd, temporary] = CreateTemporaryFile(folder);
    try {
        write(fd);
    } catch (...) {
        close(fd);
        unlink(temporary.c_str());
        throw;
    }
    int error = 0;
    if (close(fd) != 0) {
        error = errno;
    }
    if (error == 0 && std::rename(temporary.c_str(), path.c_str()) != 0) {
        error = errno;
    }
    if (error != 0) {
        unlink(temporary.c_str());
        throw ImagingError(ErrorText("cannot write " + path, error));
    }
}

} // namespace imaging

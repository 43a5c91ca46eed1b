#include "ReplaceFile.h"

#include "ImagingError.h"

#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <mutex>
#include <optional>
#include <unistd.h>

namespace imaging {

namespace {

std::mutex fileWriteMutex;
FileWrite fileWrite;

FileWrite CurrentFileWrite() {
    const std::lock_guard lock(fileWriteMutex);
    return fileWrite;
}

std::string ErrorText(const std::string& what, int error) {
    return what + ": " + std::strerror(error);
}

// Closes the descriptor it holds when it goes.
class Descriptor {
public:
    explicit Descriptor(int fd) : fd_(fd) {}
    ~Descriptor() {
        if (fd_ >= 0) {
            close(fd_);
        }
    }
    Descriptor(const Descriptor&) = delete;
    Descriptor& operator=(const Descriptor&) = delete;

    int get() const { return fd_; }
    // 0 when the descriptor closed cleanly, else the error number.
    int Close() {
        const int result = close(fd_);
        fd_ = -1;
        return result == 0 ? 0 : errno;
    }

private:
    int fd_;
};

// 0 when every byte was written, else the error number.
int WriteAll(const std::string& path, int fd, std::span<const unsigned char> data) {
    const FileWrite write = CurrentFileWrite();
    while (!data.empty()) {
        const ssize_t written = write ? write(path, fd, data.data(), data.size())
                                      : ::write(fd, data.data(), data.size());
        if (written >= 0) {
            data = data.subspan(static_cast<std::size_t>(written));
        } else if (errno != EINTR) {
            return errno;
        }
    }
    return 0;
}

// Gives the unnamed file open at `fd` the name `path`, in place of any file of that name. A
// name cannot be linked over another, so a file standing there is removed first.
int LinkUnnamedFile(int fd, const std::string& path) {
    const std::string self = "/proc/self/fd/" + std::to_string(fd);
    // Twice at most: once more after removing a file that stood at the name.
    for (int attempt = 0; attempt < 2; ++attempt) {
        if (linkat(fd, "", AT_FDCWD, path.c_str(), AT_EMPTY_PATH) == 0 ||
            linkat(AT_FDCWD, self.c_str(), AT_FDCWD, path.c_str(), AT_SYMLINK_FOLLOW) == 0) {
            return 0;
        }
        if (errno != EEXIST || attempt > 0) {
            return errno;
        }
        if (unlink(path.c_str()) != 0 && errno != ENOENT) {
            return errno;
        }
    }
    return EEXIST;
}

// Writes through a file without a name. Nothing when the file system cannot make one.
std::optional<int> WriteUnnamedFile(const std::string& path, const std::filesystem::path& folder,
                                    std::span<const unsigned char> data) {
    Descriptor file(open(folder.c_str(), O_TMPFILE | O_WRONLY | O_CLOEXEC, 0666));
    if (file.get() < 0) {
        if (errno == EOPNOTSUPP || errno == EISDIR || errno == EINVAL) {
            return std::nullopt;
        }
        return errno;
    }
    int error = WriteAll(path, file.get(), data);
    if (error == 0) {
        error = LinkUnnamedFile(file.get(), path);
    }
    const int closeError = file.Close();
    if (error == 0 && closeError != 0) {
        // Named already, yet perhaps not whole.
        unlink(path.c_str());
        error = closeError;
    }
    return error;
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

int WriteTemporaryFile(const std::string& path, const std::filesystem::path& folder,
                       std::span<const unsigned char> data) {
    const auto [fd, temporary] = CreateTemporaryFile(folder);
    Descriptor file(fd);
    int error = WriteAll(path, file.get(), data);
    const int closeError = file.Close();
    if (error == 0) {
        error = closeError;
    }
    if (error == 0 && std::rename(temporary.c_str(), path.c_str()) != 0) {
        error = errno;
    }
    if (error != 0) {
        unlink(temporary.c_str());
    }
    return error;
}

} // namespace

void ReplaceFile(const std::string& path, std::span<const unsigned char> data) {
    std::filesystem::path folder = std::filesystem::path(path).parent_path();
    if (folder.empty()) {
        folder = ".";
    }
    std::optional<int> error = WriteUnnamedFile(path, folder, data);
    if (!error) {
        error = WriteTemporaryFile(path, folder, data);
    }
    if (*error != 0) {
        throw ImagingError(ErrorText("cannot write " + path, *error));
    }
}

void SetFileWriteForTesting(FileWrite write) {
    const std::lock_guard lock(fileWriteMutex);
    fileWrite = std::move(write);
}

} // namespace imaging

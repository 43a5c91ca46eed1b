#include "imaging/ReplaceFile.h"

#include "imaging/ImagingError.h"

#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <mutex>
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

using Writer = std::function<void(FileOutput& output)>;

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

// Writes through a file without a name; what `write` throws leaves nothing behind. False when
// the file system cannot make such a file.
bool WriteUnnamedFile(const std::string& path, const std::filesystem::path& folder,
                      const Writer& write) {
    Descriptor file(open(folder.c_str(), O_TMPFILE | O_WRONLY | O_CLOEXEC, 0666));
    if (file.get() < 0) {
        if (errno == EOPNOTSUPP || errno == EISDIR || errno == EINVAL) {
            return false;
        }
        throw ImagingError(ErrorText("cannot write " + path, errno));
    }
    FileOutput output(path, file.get());
    write(output);
    int error = LinkUnnamedFile(file.get(), path);
    const int closeError = file.Close();
    if (error == 0 && closeError != 0) {
        // Named already, yet perhaps not whole.
        unlink(path.c_str());
        error = closeError;
    }
    if (error != 0) {
        throw ImagingError(ErrorText("cannot write " + path, error));
    }
    return true;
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

void WriteTemporaryFile(const std::string& path, const std::filesystem::path& folder,
                        const Writer& write) {
    const auto [fd, temporary] = CreateTemporaryFile(folder);
    Descriptor file(fd);
    int error = 0;
    try {
        FileOutput output(path, file.get());
        write(output);
    } catch (...) {
        file.Close();
        unlink(temporary.c_str());
        throw;
    }
    error = file.Close();
    if (error == 0 && std::rename(temporary.c_str(), path.c_str()) != 0) {
        error = errno;
    }
    if (error != 0) {
        unlink(temporary.c_str());
        throw ImagingError(ErrorText("cannot write " + path, error));
    }
}

} // namespace

FileOutput::FileOutput(std::string path, int fd)
    : path_(std::move(path)), fd_(fd), write_(CurrentFileWrite()) {
}

int FileOutput::Write(const void* data, std::size_t size) noexcept {
    const auto* bytes = static_cast<const unsigned char*>(data);
    while (size > 0) {
        const ssize_t written =
            write_ ? write_(path_, fd_, bytes, size) : ::write(fd_, bytes, size);
        if (written >= 0) {
            bytes += written;
            size -= static_cast<std::size_t>(written);
        } else if (errno != EINTR) {
            return errno;
        }
    }
    return 0;
}

void ReplaceFile(const std::string& path, const Writer& write) {
    std::filesystem::path folder = std::filesystem::path(path).parent_path();
    if (folder.empty()) {
        folder = ".";
    }
    if (!WriteUnnamedFile(path, folder, write)) {
        WriteTemporaryFile(path, folder, write);
    }
}

void SetFileWriteForTesting(FileWrite write) {
    const std::lock_guard lock(fileWriteMutex);
    fileWrite = std::move(write);
}

} // namespace imaging

#include "files/AtomicWrite.h"

#include "files/FileDescriptor.h"

#include <atomic>
#include <cerrno>
#include <cstdio>
#include <fcntl.h>
#include <filesystem>
#include <mutex>
#include <optional>
#include <system_error>
#include <unistd.h>
#include <utility>

namespace files {

namespace {

std::mutex fileWriteMutex;
FileWrite fileWrite;

FileWrite CurrentFileWrite() {
    const std::lock_guard lock(fileWriteMutex);
    return fileWrite;
}

[[noreturn]] void Fail(int error, const std::string& what) {
    throw std::system_error(error, std::generic_category(), what);
}

// The temporary file being written, and its name; none for a file without a name.
struct TemporaryFile {
    int fd = -1;
    std::optional<std::string> name;
};

// Opens a new, hidden file of a name of its own in `folder`. With O_EXCL no other file is ever
// opened; the names carry the process id and a counter, so names left behind by a process that
// died are stepped over.
TemporaryFile CreateFreshFile(const std::filesystem::path& folder) {
    static std::atomic<unsigned> counter{0};
    constexpr int kAttempts = 100;
    for (int attempt = 0; attempt < kAttempts; ++attempt) {
        const std::string name = (folder / (".velmora-" + std::to_string(getpid()) + "-" +
                                            std::to_string(counter++) + ".tmp"))
                                     .string();
        const int fd = OpenFile(name, O_WRONLY | O_CREAT | O_EXCL, 0666);
        if (fd >= 0) {
            return {fd, name};
        }
        if (errno != EEXIST) {
            Fail(errno, "cannot create a file in " + folder.string());
        }
    }
    Fail(EEXIST, "cannot find a free temporary file name in " + folder.string());
}

TemporaryFile CreateFixedFile(const std::filesystem::path& path) {
    std::string leaf = ".";
    leaf += path.filename().string();
    leaf += ".tmp";
    const std::string name = (path.parent_path() / leaf).string();
    ::unlink(name.c_str()); // left over from a crash; the caller's lock is held
    const int fd = OpenFile(name, O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW, 0666);
    if (fd < 0) {
        Fail(errno, "cannot create " + name);
    }
    return {fd, name};
}

// A file without a name in `folder`; nothing when the file system cannot make one.
std::optional<TemporaryFile> CreateUnnamedFile(const std::filesystem::path& folder) {
    const int fd = OpenFile(folder.string(), O_TMPFILE | O_WRONLY, 0666);
    if (fd >= 0) {
        return TemporaryFile{fd, std::nullopt};
    }
    if (errno == EOPNOTSUPP || errno == EISDIR || errno == EINVAL) {
        return std::nullopt;
    }
    Fail(errno, "cannot create a file in " + folder.string());
}

TemporaryFile CreateTemporary(const std::filesystem::path& path,
                              const std::filesystem::path& folder, Temporary temporary) {
    switch (temporary) {
    case Temporary::FixedName:
        return CreateFixedFile(path);
    case Temporary::Unnamed:
        if (std::optional<TemporaryFile> unnamed = CreateUnnamedFile(folder)) {
            return *unnamed;
        }
        return CreateFreshFile(folder);
    case Temporary::FreshName:
        break;
    }
    return CreateFreshFile(folder);
}

// Gives the unnamed file open at `fd` the name `path`, in place of any file of that name. A
// name cannot be linked over another, so a file standing there is removed first. 0 or the error
// number.
int LinkUnnamedFile(int fd, const std::string& path) {
    const std::string self = "/proc/self/fd/" + std::to_string(fd);
    // Twice at most: once more after removing a file that stood at the name.
    for (int attempt = 0; attempt < 2; ++attempt) {
        if (::linkat(fd, "", AT_FDCWD, path.c_str(), AT_EMPTY_PATH) == 0 ||
            ::linkat(AT_FDCWD, self.c_str(), AT_FDCWD, path.c_str(), AT_SYMLINK_FOLLOW) == 0) {
            return 0;
        }
        if (errno != EEXIST || attempt > 0) {
            return errno;
        }
        if (::unlink(path.c_str()) != 0 && errno != ENOENT) {
            return errno;
        }
    }
    return EEXIST;
}

// Flushes the folder, so that the new name itself survives a crash. A folder that cannot be
// read is left as it is: the file is written all the same.
void SyncFolder(const std::filesystem::path& folder) {
    const FileDescriptor fd(OpenFile(folder.string(), O_RDONLY | O_DIRECTORY));
    if (fd.get() >= 0) {
        ::fsync(fd.get());
    }
}

// Writes the open temporary file and gives it the target's name. 0 or the error number; what
// `write` throws goes to the caller.
int WriteAndName(const TemporaryFile& temporary, const std::string& path,
                 const std::function<void(FileOutput& output)>& write,
                 const AtomicWriteOptions& options) {
    FileDescriptor file(temporary.fd);
    if (options.like != nullptr) {
        // Only root may give the file away; for everyone else it is theirs already.
        [[maybe_unused]] const int owned =
            ::fchown(file.get(), options.like->st_uid, options.like->st_gid);
        if (::fchmod(file.get(), options.like->st_mode & 07777) != 0) {
            return errno;
        }
    }
    FileOutput output(path, file.get());
    write(output);
    if (::fsync(file.get()) != 0) {
        return errno;
    }
    if (!temporary.name) {
        if (const int error = LinkUnnamedFile(file.get(), path); error != 0) {
            return error;
        }
        if (const int error = file.Close(); error != 0) {
            ::unlink(path.c_str()); // named already, yet perhaps not whole
            return error;
        }
        return 0;
    }
    if (const int error = file.Close(); error != 0) {
        return error;
    }
    if (std::rename(temporary.name->c_str(), path.c_str()) != 0) {
        return errno;
    }
    return 0;
}

} // namespace

void WriteAtomically(const std::string& path, const std::function<void(FileOutput& output)>& write,
                     const AtomicWriteOptions& options) {
    const std::filesystem::path target(path);
    std::filesystem::path folder = target.parent_path();
    if (folder.empty()) {
        folder = ".";
    }
    const TemporaryFile temporary = CreateTemporary(target, folder, options.temporary);
    const auto removeTemporary = [&temporary] {
        if (temporary.name) {
            ::unlink(temporary.name->c_str());
        }
    };
    int error = 0;
    try {
        error = WriteAndName(temporary, path, write, options);
    } catch (...) {
        removeTemporary();
        throw;
    }
    if (error != 0) {
        removeTemporary();
        Fail(error, "cannot write " + path);
    }
    SyncFolder(folder);
}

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

void FileOutput::WriteAll(std::span<const unsigned char> data) {
    if (const int error = Write(data.data(), data.size()); error != 0) {
        Fail(error, "cannot write " + path_);
    }
}

void SetFileWriteForTesting(FileWrite write) {
    const std::lock_guard lock(fileWriteMutex);
    fileWrite = std::move(write);
}

} // namespace files

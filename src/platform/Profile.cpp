#include "platform/Profile.h"

#include "files/AtomicWrite.h"
#include "files/FileDescriptor.h"
#include "platform/IniText.h"

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <fcntl.h>
#include <span>
#include <sys/file.h>
#include <sys/stat.h>
#include <system_error>
#include <thread>
#include <unistd.h>
#include <utility>

namespace platform {

namespace {

constexpr std::size_t kReadPiece = 64 * 1024;

using Fd = files::FileDescriptor;
using files::OpenFile;

enum class ReadResult { Read, Missing, Failed };

// Opens the regular file at `path` for reading; anything else (a folder, a pipe) fails.
ReadResult OpenRegular(const std::string& path, Fd& fd, struct stat* info) {
    // Non-blocking, so that a pipe standing at the name cannot hold the open.
    Fd opened(OpenFile(path, O_RDONLY | O_NONBLOCK));
    if (!opened.valid()) {
        return errno == ENOENT ? ReadResult::Missing : ReadResult::Failed;
    }
    struct stat status {};
    if (::fstat(opened.get(), &status) != 0 || !S_ISREG(status.st_mode)) {
        return ReadResult::Failed;
    }
    if (info != nullptr) {
        *info = status;
    }
    fd = std::move(opened);
    return ReadResult::Read;
}

// Reads the next piece into `buffer`; an empty one at the end of the file, nothing on failure.
std::optional<std::string_view> ReadPiece(int fd, std::string& buffer) {
    buffer.resize(kReadPiece);
    for (;;) {
        const ssize_t count = ::read(fd, buffer.data(), buffer.size());
        if (count >= 0) {
            return std::string_view(buffer.data(), static_cast<std::size_t>(count));
        }
        if (errno != EINTR) {
            return std::nullopt;
        }
    }
}

ReadResult ReadWhole(const std::string& path, std::string& content, struct stat* info) {
    Fd fd(-1);
    if (const ReadResult opened = OpenRegular(path, fd, info); opened != ReadResult::Read) {
        return opened;
    }
    content.clear();
    std::string buffer;
    for (;;) {
        const std::optional<std::string_view> piece = ReadPiece(fd.get(), buffer);
        if (!piece) {
            return ReadResult::Failed;
        }
        if (piece->empty()) {
            return ReadResult::Read;
        }
        content.append(*piece);
    }
}

// Where a write goes: the file (a symbolic link is followed, so that the link stays) and its
// folder.
struct Target {
    std::string path;
    std::string folder;
};

std::optional<Target> Locate(const std::string& fileName) {
    std::string path = fileName;
    struct stat status {};
    if (::lstat(path.c_str(), &status) == 0 && S_ISLNK(status.st_mode)) {
        char* real = ::realpath(path.c_str(), nullptr);
        if (real == nullptr) {
            return std::nullopt;
        }
        path = real;
        std::free(real);
    }
    const std::size_t slash = path.rfind('/');
    const std::string prefix = slash == std::string::npos ? "" : path.substr(0, slash + 1);
    const std::string name = path.substr(prefix.size());
    if (name.empty() || name == "." || name == "..") {
        return std::nullopt;
    }
    return Target{path, prefix.empty() ? "." : prefix};
}

// A file that exists but that its user may not write is left alone, even though the folder
// would let a new file be renamed over it.
bool MayWrite(const std::string& path) {
    return ::access(path.c_str(), W_OK) == 0 || errno == ENOENT;
}

// Takes the lock, waiting for another writer until the deadline at most. Invalid when it could
// not be had.
Fd Lock(const WriteLock& lock) {
    using namespace std::chrono_literals;
    Fd fd(OpenFile(lock.file, O_RDONLY | O_CREAT | O_NOFOLLOW | O_NONBLOCK, 0600));
    struct stat status {};
    if (!fd.valid() || ::fstat(fd.get(), &status) != 0 || !S_ISREG(status.st_mode)) {
        return Fd(-1);
    }
    for (;;) {
        if (::flock(fd.get(), LOCK_EX | LOCK_NB) == 0) {
            return fd;
        }
        if (errno == EINTR) {
            continue;
        }
        const auto now = std::chrono::steady_clock::now();
        if (errno != EWOULDBLOCK || now >= lock.deadline) {
            return Fd(-1);
        }
        std::this_thread::sleep_for(
            std::min<std::chrono::steady_clock::duration>(10ms, lock.deadline - now));
    }
}

// Writes `content` as the target, through the temporary file "." + name + ".tmp" beside it
// (the lock is ours), keeping the old file's owner and permissions. On failure the target is as
// it was.
bool Replace(const Target& target, std::string_view content, const struct stat* old) {
    // A folder that may not be read is not written to either.
    if (!Fd(OpenFile(target.folder, O_RDONLY | O_DIRECTORY)).valid()) {
        return false;
    }
    const std::span bytes(reinterpret_cast<const unsigned char*>(content.data()), content.size());
    try {
        files::WriteAtomically(target.path,
                               [&](files::FileOutput& output) { output.WriteAll(bytes); },
                               {files::Temporary::FixedName, old});
        return true;
    } catch (const std::system_error&) {
        return false;
    }
}

} // namespace

WriteLock LockFor(const std::string& file) {
    return WriteLock{file, std::chrono::steady_clock::now() + kLockWait};
}

std::string GetPrivateProfileString(std::string_view section, std::string_view key,
                                    std::string_view defaultValue, std::size_t bufferSize,
                                    const std::string& fileName) {
    return GetPrivateProfileStrings(section, {key}, defaultValue, bufferSize, fileName).front();
}

std::vector<std::string> GetPrivateProfileStrings(std::string_view section,
                                                  const std::vector<std::string_view>& keys,
                                                  std::string_view defaultValue,
                                                  std::size_t bufferSize,
                                                  const std::string& fileName) {
    const std::size_t limit = bufferSize == 0 ? 0 : bufferSize - 1;
    ini::ValueFinder finder(section, keys, limit);
    Fd fd(-1);
    bool read = OpenRegular(fileName, fd, nullptr) == ReadResult::Read;
    for (std::string buffer; read;) {
        const std::optional<std::string_view> piece = ReadPiece(fd.get(), buffer);
        read = piece.has_value(); // a read that fails gives what a missing file gives
        if (!read || piece->empty()) {
            finder.Finish();
            break;
        }
        if (!finder.Feed(*piece)) {
            break;
        }
    }
    std::vector<std::string> values;
    for (const std::optional<std::string>& value : finder.Values()) {
        values.emplace_back(read && value ? *value : defaultValue.substr(0, limit));
    }
    return values;
}

bool WritePrivateProfileString(std::string_view section, std::optional<std::string_view> key,
                               std::optional<std::string_view> value, const std::string& fileName,
                               const WriteLock& lock) {
    const bool setting = key.has_value() && value.has_value();
    if (setting && !ini::Writable(section, *key, *value)) {
        return false;
    }
    const std::optional<Target> target = Locate(fileName);
    if (!target || !MayWrite(target->path)) {
        return false;
    }
    // Every running copy writes under this lock, so no write is lost.
    const Fd locked = Lock(lock);
    if (!locked.valid()) {
        return false;
    }

    std::string old;
    struct stat status {};
    const ReadResult read = ReadWhole(target->path, old, &status);
    if (read == ReadResult::Failed) {
        return false;
    }
    if (read == ReadResult::Missing && !setting) {
        return true; // nothing to remove, and no file is made for it
    }
    const std::string updated = !key     ? ini::RemoveSection(old, section)
                                : !value ? ini::RemoveKey(old, section, *key)
                                         : ini::SetKey(old, section, *key, *value);
    if (read == ReadResult::Read && updated == old) {
        return true;
    }
    return Replace(*target, updated, read == ReadResult::Read ? &status : nullptr);
}

} // namespace platform

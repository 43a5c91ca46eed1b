#pragma once

#include <cstddef>
#include <functional>
#include <span>
#include <string>
#include <sys/stat.h>
#include <sys/types.h>

// Files written whole or not at all: the data goes to a temporary file beside the target, which
// is flushed to disk and only then takes the target's name, so that the name holds either the
// old file or the whole new one, even after a crash or with a full disk.
namespace files {

// Where the data goes before it takes the target's name.
enum class Temporary {
    // A hidden file of a name of its own, never an existing file, renamed over the target.
    FreshName,
    // "." + the target's name + ".tmp", renamed over the target. Only for writers that all hold
    // one lock: a file left at that name by a crash is removed first.
    FixedName,
    // A file without a name (O_TMPFILE), linked in at the target's name once whole, so that not
    // even a crash leaves a temporary file behind. A file at the name is removed just before.
    // Where the file system cannot make such a file, a FreshName.
    Unnamed,
};

struct AtomicWriteOptions {
    Temporary temporary = Temporary::FreshName;
    // The new file takes this file's permission bits, and its owner where the process may give
    // the file away; without it, 0666 less the umask.
    const struct stat* like = nullptr;
};

// How FileOutput writes a piece of data: as write(2), with the path of the file it is for. Tests
// put their own in place of write(2) to hold a write until they let it go, or to fail it as a
// full disk would; an empty function brings write(2) back.
using FileWrite =
    std::function<ssize_t(const std::string& path, int fd, const void* data, std::size_t size)>;
void SetFileWriteForTesting(FileWrite write);

// The file WriteAtomically is writing.
class FileOutput {
public:
    FileOutput(std::string path, int fd);

    // Writes every byte of `data`. 0 when it did, else the error number; it never throws, so
    // that a C library's callback may call it.
    int Write(const void* data, std::size_t size) noexcept;
    // The same, throwing std::system_error when the write fails.
    void WriteAll(std::span<const unsigned char> data);

private:
    std::string path_;
    int fd_;
    FileWrite write_;
};

// Writes the file at `path` through `write`, which writes the whole content to the output it is
// given; what it throws fails the write. The file is flushed (fsync) before it takes the name,
// and the folder after. On every failure the temporary file is removed and the target is left
// as it was. Throws std::system_error, or what `write` threw.
void WriteAtomically(const std::string& path, const std::function<void(FileOutput& output)>& write,
                     const AtomicWriteOptions& options = {});

} // namespace files

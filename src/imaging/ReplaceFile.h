#pragma once

#include <cstddef>
#include <functional>
#include <string>
#include <sys/types.h>

namespace imaging {

// How ReplaceFile writes a piece of data: as write(2), with the path of the file it is for.
// Tests put their own in place of write(2) to hold a write until they let it go, or to fail it
// as a full disk would; an empty function brings write(2) back.
using FileWrite =
    std::function<ssize_t(const std::string& path, int fd, const void* data, std::size_t size)>;
void SetFileWriteForTesting(FileWrite write);

// The file ReplaceFile is writing.
class FileOutput {
public:
    FileOutput(std::string path, int fd);

    // Writes every byte of `data`. 0 when it did, else the error number; it never throws, so
    // that a C library's callback may call it.
    int Write(const void* data, std::size_t size) noexcept;

private:
    std::string path_;
    int fd_;
    FileWrite write_;
};

// Writes the file at `path` with `write`, replacing any file of that name; what `write` throws
// fails the write. The data goes to a file without a name in the same folder, which gets its
// name only once it is whole, so a failed write leaves nothing behind. Where the file system
// cannot make such a file, a temporary file of a name of its own is written and renamed, and
// removed on any failure. Throws ImagingError on failure.
void ReplaceFile(const std::string& path, const std::function<void(FileOutput& output)>& write);

} // namespace imaging

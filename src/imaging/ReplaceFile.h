#pragma once

#include "files/AtomicWrite.h"

#include <functional>
#include <string>

namespace imaging {

// Writes the file at `path` with `write`, replacing any file of that name; what `write` throws
// fails the write. The data goes to a file without a name in the same folder, flushed to disk
// and given its name only once it is whole, so a failed write leaves nothing behind. Where the
// file system cannot make such a file, a temporary file of a name of its own is written and
// renamed, and removed on any failure (files/AtomicWrite.h). Tests replace the writes through
// files::SetFileWriteForTesting. Throws ImagingError on failure.
void ReplaceFile(const std::string& path,
                 const std::function<void(files::FileOutput& output)>& write);

} // namespace imaging

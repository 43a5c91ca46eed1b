#pragma once

#include <functional>
#include <span>
#include <string>

namespace imaging {

// Writes `data` as the file at `path`, replacing any file of that name. The data goes to a
// temporary file in the same folder that is then renamed over the target, so a failed write
// leaves no partial file behind. Throws ImagingError on failure.
void ReplaceFile(const std::string& path, std::span<const unsigned char> data);

// The same, the data written by `write` to the open file descriptor it is given; what it
// throws fails the write.
void ReplaceFile(const std::string& path, const std::function<void(int descriptor)>& write);

} // namespace imaging

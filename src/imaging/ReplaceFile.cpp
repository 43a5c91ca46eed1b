/*
 * Wraps files::WriteAtomically with an unnamed temporary file and turns any std::system_error it
 * throws into an ImagingError carrying the same message.
 */
#include "imaging/ReplaceFile.h"

#include "imaging/ImagingError.h"

#include <system_error>

namespace imaging {

void ReplaceFile(const std::string& path,
                 const std::function<void(files::FileOutput& output)>& write) {
    try {
        files::WriteAtomically(path, write, {files::Temporary::Unnamed});
    } catch (const std::system_error& error) {
        throw ImagingError(std::string(error.what()));
    }
}

} // namespace imaging

#include "FileListCommands.h"

#include "Module4.h"
#include "platform/FileSystem.h"

#include <exception>

namespace FileListCommands {

std::vector<std::string> PathsToAdd(const std::string& chosenNames) {
    std::vector<std::string> paths;
    const std::int16_t count = Module4::CountSelectedFiles(chosenNames);
    // The index runs one past the count before the loop ends, which a 16-bit counter cannot
    // hold when the count is 32,767.
    for (int i = 1; i <= count; ++i) {
        std::string path;
        std::uintmax_t length = 0;
        try {
            path = Module4::GetSelectedFile(chosenNames, static_cast<std::int16_t>(i));
            length = platform::FileLength(path);
        } catch (const std::exception&) {
            continue;
        }
        if (length == 0) {
            break;
        }
        paths.push_back(std::move(path));
    }
    return paths;
}

std::optional<int> SelectionAfterRemove(int removedIndex, int countAfter) {
    if (countAfter == 0) {
        return std::nullopt;
    }
    return removedIndex > 0 ? removedIndex - 1 : 0;
}

} // namespace FileListCommands

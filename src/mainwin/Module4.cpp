#include "Module4.h"

#include "platform/FileSystem.h"

#include <algorithm>
#include <limits>
#include <stdexcept>

namespace Module4 {

namespace {

void CheckLength(std::string_view text) {
    // Positions in the text are 16-bit.
    if (text.size() > static_cast<std::size_t>(std::numeric_limits<std::int16_t>::max())) {
        throw std::overflow_error("Overflow");
    }
}

} // namespace

std::int16_t CountSelectedFiles(std::string_view text) {
    CheckLength(text);
    const auto nuls = std::count(text.begin(), text.end(), '\0');
    return static_cast<std::int16_t>(nuls == 0 ? 1 : nuls);
}

std::string GetSelectedFile(std::string_view text, std::int16_t index) {
    CheckLength(text);
    const std::size_t firstNul = text.find('\0');
    if (firstNul == std::string_view::npos) {
        return std::string(text);
    }
    std::string folder(text.substr(0, firstNul));
    if (folder.empty() || folder.back() != platform::kPathSeparator) {
        folder += platform::kPathSeparator;
    }

    // Closing the last name with a NUL of its own lets every name be read between two NULs.
    std::string work(text);
    work += '\0';
    int counter = 0;
    std::size_t start = 0; // 1-based; 0 means the index named no entry
    std::size_t length = 0;
    for (std::size_t position = 1; position <= work.size(); ++position) {
        if (work[position - 1] != '\0') {
            continue;
        }
        ++counter;
        if (counter == index) {
            start = position + 1;
        } else if (counter == index + 1) {
            length = position - start;
            break;
        }
    }
    if (start == 0) {
        throw std::invalid_argument("Invalid procedure call or argument");
    }
    if (start > work.size()) {
        return folder;
    }
    return folder + work.substr(start - 1, length);
}

std::string GetFileNamePart(std::string_view text) {
    const std::size_t last = text.rfind(platform::kPathSeparator);
    if (last == std::string_view::npos) {
        return {};
    }
    return std::string(text.substr(last + 1));
}

} // namespace Module4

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

    // Every name lies between two NULs, the last one closed by the end of the text as by a NUL
    // of its own. The walk reads the text in place: Add calls this once for each of up to
    // 32,767 names.
    const char* const chars = text.data();
    const std::size_t end = text.size();
    int counter = 0;
    std::size_t start = std::string_view::npos;
    for (std::size_t position = firstNul; position <= end; ++position) {
        if (position < end && chars[position] != '\0') {
            continue;
        }
        ++counter;
        if (counter == index) {
            start = position + 1;
        } else if (counter == index + 1 && start != std::string_view::npos) {
            return folder + std::string(text.substr(start, position - start));
        }
    }
    if (start == std::string_view::npos) {
        throw std::invalid_argument("Invalid procedure call or argument");
    }
    // The index-th NUL was the end of the text: one above the count gives the folder alone.
    return folder;
}

std::string GetFileNamePart(std::string_view text) {
    const std::size_t last = text.rfind(platform::kPathSeparator);
    if (last == std::string_view::npos) {
        return {};
    }
    return std::string(text.substr(last + 1));
}

} // namespace Module4

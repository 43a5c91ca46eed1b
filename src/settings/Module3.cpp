#include "settings/Module3.h"

#include "platform/FolderBrowser.h"

#include <optional>

namespace settings::Module3 {

namespace {

// Paths are taken from a 255-byte window that must also hold their closing NUL.
constexpr std::size_t kPathWindow = 255;

} // namespace

BrowseError::BrowseError(int number, const std::string& description)
    : std::runtime_error(description), number_(number) {
}

std::string BrowseForFolder(QWidget* owner, const std::string& title) {
    const std::optional<std::string> chosen = platform::ChooseFolder(owner, title);
    if (!chosen) {
        return {};
    }
    if (chosen->size() >= kPathWindow) {
        throw BrowseError(kInvalidArgument, "Invalid procedure call or argument");
    }
    return *chosen;
}

} // namespace settings::Module3

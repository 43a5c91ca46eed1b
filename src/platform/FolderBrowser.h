#pragma once

#include <optional>
#include <string>

class QWidget;

namespace platform {

// Shows a modal folder chooser over `owner` with `title` as its caption and returns when the
// user closes it. Only folders can be chosen, it opens on no folder picked by the caller, and
// it has no new-folder button. Gives the chosen folder's path as the chooser states it (in the
// file system's own bytes), or nothing when the user cancels.
std::optional<std::string> ChooseFolder(QWidget* owner, const std::string& title);

} // namespace platform

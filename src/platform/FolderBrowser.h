#pragma once

#include <optional>
#include <string>

class QWidget;

namespace platform {

// Shows a modal folder chooser over `owner`, with `title` above its tree of folders, and returns
// when the user closes it. The tree starts at the home folder and the root, collapsed and with
// nothing selected, and only lets the user pick a folder: it cannot change the file system and
// writes nothing. Gives the chosen folder's path as the tree reached it (in the file system's
// own bytes), or nothing when the user cancels.
std::optional<std::string> ChooseFolder(QWidget* owner, const std::string& title);

} // namespace platform

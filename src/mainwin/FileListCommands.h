#pragma once

#include <optional>
#include <string>
#include <vector>

// The logic of the file list's commands, apart from the window.
namespace mainwin::FileListCommands {

// The paths that Add appends for a chosen-names text, in order: names whose file cannot be
// reached are skipped, and the first empty file ends the adding.
std::vector<std::string> PathsToAdd(const std::string& chosenNames);

// The entry to select after the entry at `removedIndex` was removed and `countAfter` are left:
// the one before it, or the new first entry; nothing when the list is empty.
std::optional<int> SelectionAfterRemove(int removedIndex, int countAfter);

} // namespace mainwin::FileListCommands

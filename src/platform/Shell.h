#pragma once

#include <functional>
#include <string>

class QWidget;

namespace platform {

// Hands `item` (a folder path or a web address) to the desktop to open with `verb`. Never
// goes through a command line; the outcome is not reported.
void ShellExecute(QWidget* owner, const std::string& verb, const std::string& item);

// Replaces what ShellExecute does; returns the handler it replaced. An empty handler restores
// the desktop hand-over. Tests use it to watch what would be opened.
using ShellHandler = std::function<void(const std::string& verb, const std::string& item)>;
ShellHandler SetShellHandler(ShellHandler handler);

} // namespace platform

#pragma once

#include <string>

class QWidget;

namespace platform {

// Message box styles, as the program's callers name them.
enum MessageBoxStyle : int {
    kOkOnly = 0,
    kExclamation = 48,
};

// Shows a modal message box with a single OK button and returns when it is closed.
void MsgBox(QWidget* owner, const std::string& text, int style, const std::string& title);

} // namespace platform

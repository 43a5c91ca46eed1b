#pragma once

#include <stdexcept>
#include <string>

class QWidget;

// The folder browser behind the settings dialog's Browse button.
namespace settings::Module3 {

// A failure that carries a number and a description, which its catcher shows to the user.
class BrowseError : public std::runtime_error {
public:
    BrowseError(int number, const std::string& description);
    int number() const noexcept { return number_; }
    const char* description() const noexcept { return what(); }

private:
    int number_;
};

// The number of the failure for a folder path that does not fit.
inline constexpr int kInvalidArgument = 5;

// Lets the user choose a folder in a modal chooser over `owner`, captioned `title`. Gives the
// chosen path exactly as the chooser gives it, or "" when the user cancels. Throws BrowseError
// with number kInvalidArgument when the path is 255 bytes or longer.
std::string BrowseForFolder(QWidget* owner, const std::string& title);

} // namespace settings::Module3

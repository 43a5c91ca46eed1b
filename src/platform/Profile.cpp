#include "Profile.h"

namespace platform {

std::string GetPrivateProfileString(std::string_view, std::string_view,
                                    std::string_view defaultValue, std::size_t bufferSize,
                                    const std::string&) {
    return std::string(defaultValue.substr(0, bufferSize ? bufferSize - 1 : 0));
}

bool WritePrivateProfileString(std::string_view, std::optional<std::string_view>,
                               std::optional<std::string_view>, const std::string&) {
    return false;
}

} // namespace platform

#include "FileSystem.h"

#include <cstdlib>
#include <filesystem>
#include <system_error>

namespace fs = std::filesystem;

namespace platform {

namespace {

std::optional<std::string> AbsoluteEnvironmentPath(const char* name) {
    const char* value = std::getenv(name);
    if (value == nullptr || value[0] != '/') {
        return std::nullopt;
    }
    return std::string(value);
}

} // namespace

std::optional<std::string> CommonAppDataFolder() {
    std::optional<std::string> folder = AbsoluteEnvironmentPath("XDG_CONFIG_HOME");
    if (!folder) {
        const std::optional<std::string> home = AbsoluteEnvironmentPath("HOME");
        if (!home) {
            return std::nullopt;
        }
        folder = (fs::path(*home) / ".config").string();
    }
    std::error_code ignored;
    fs::create_directories(*folder, ignored);
    return folder;
}

std::string HomeFolderChild(const std::string& name) {
    const std::optional<std::string> home = AbsoluteEnvironmentPath("HOME");
    return (fs::path(home.value_or("/")) / name).string();
}

bool CreateDirectory(const std::string& path) {
    std::error_code error;
    return fs::create_directory(path, error) && !error;
}

bool PathExists(const std::string& path) {
    std::error_code error;
    return fs::symlink_status(path, error).type() != fs::file_type::not_found && !error;
}

bool OrdinaryFileExists(const std::string& path) {
    std::error_code error;
    const fs::path p(path);
    const std::string name = p.filename().string();
    return !name.empty() && name.front() != '.' && fs::is_regular_file(p, error);
}

std::uintmax_t FileLength(const std::string& path) {
    return fs::file_size(path);
}

} // namespace platform

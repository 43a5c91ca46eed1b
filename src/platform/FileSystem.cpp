/*
 * Finds and creates the user's configuration folder and tests and measures paths, using
 * std::filesystem and POSIX mkdir. Environment paths count only when they are absolute.
 */
#include "FileSystem.h"

#include <cstdlib>
#include <filesystem>
#include <sys/stat.h>
#include <system_error>

namespace fs = std::filesystem;

namespace platform {

namespace {

std::optional<std::string> AbsoluteEnvironmentPath(const char* name) {
    const char* value = std::getenv(name);
    // A variable that is unset, empty or relative gives nothing.
    if (value == nullptr || value[0] != '/') {
        return std::nullopt;
    }
    return std::string(value);
}

// Creates the missing levels of `path`, each one 0700, as the XDG base-directory rules ask.
void CreatePrivateDirectories(const fs::path& path) {
    std::error_code error;
    // The recursion stops at an empty path or at a level where anything stands, a link included.
    // Parents are made first: for /a/b/c with only /a present, /a/b is made and then /a/b/c.
    if (path.empty() || fs::symlink_status(path, error).type() != fs::file_type::not_found) {
        return;
    }
    CreatePrivateDirectories(path.parent_path());
    ::mkdir(path.c_str(), 0700);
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
    CreatePrivateDirectories(*folder);
    return folder;
}

std::string HomeFolderChild(const std::string& name) {
    const std::optional<std::string> home = AbsoluteEnvironmentPath("HOME");
    // When HOME is unset or relative, the name goes under the root.
    return (fs::path(home.value_or("/")) / name).string();
}

bool CreateDirectory(const std::string& path) {
    std::error_code error;
    // create_directory gives false without an error when the folder already exists.
    return fs::create_directory(path, error) && !error;
}

bool CreatePrivateDirectory(const std::string& path) {
    return ::mkdir(path.c_str(), 0700) == 0;
}

bool PathExists(const std::string& path) {
    std::error_code error;
    // symlink_status does not follow links, so a dangling link still counts as something standing
    // there.
    return fs::symlink_status(path, error).type() != fs::file_type::not_found && !error;
}

bool OrdinaryFileExists(const std::string& path) {
    const fs::path p(path);
    std::error_code error;
    const fs::file_status status = fs::status(p, error);
    // A missing file, or a file where a folder should be on the way, gives plain false. Every
    // other failure of the test throws.
    if (error && error != std::errc::no_such_file_or_directory &&
        error != std::errc::not_a_directory) {
        throw fs::filesystem_error("Cannot test for the file", p, error);
    }
    const std::string name = p.filename().string();
    // fs::status follows links, so a link to a regular file counts. A path whose last part is
    // empty, such as one ending in a separator, gives false.
    return !name.empty() && name.front() != '.' && fs::is_regular_file(status);
}

std::uintmax_t FileLength(const std::string& path) {
    return fs::file_size(path);
}

} // namespace platform

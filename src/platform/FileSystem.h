#pragma once

#include <cstdint>
#include <optional>
#include <string>

namespace platform {

// The folder separator of this platform's paths; every rule that joins or splits paths uses it.
inline constexpr char kPathSeparator = '/';

// The per-user configuration folder ($XDG_CONFIG_HOME, else $HOME/.config), created when
// missing, with every level made readable by its user alone (0700); nothing when neither
// variable holds an absolute path.
std::optional<std::string> CommonAppDataFolder();

// The user's home folder joined with `name`, or "/" + `name` when HOME is not set.
std::string HomeFolderChild(const std::string& name);

// Creates one folder level. False when it exists already or cannot be made.
bool CreateDirectory(const std::string& path);

// Creates one folder level that only its user may enter (0700). False when it exists already
// or cannot be made.
bool CreatePrivateDirectory(const std::string& path);

// True when anything (file or folder) stands at `path`.
bool PathExists(const std::string& path);

// True for a regular file whose name does not begin with "." (the form of a hidden file here);
// false when nothing stands at `path` or a folder on the way is a file. Throws
// std::filesystem::filesystem_error when the test itself fails (a loop of links, a name too
// long, a folder that may not be searched).
bool OrdinaryFileExists(const std::string& path);

// The size in bytes of the file at `path`; throws std::filesystem::filesystem_error when no
// file can be reached there.
std::uintmax_t FileLength(const std::string& path);

} // namespace platform

#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

// INI files, read and written the way the program's settings have always been kept:
// names match without regard to ASCII case, blanks around names and values do not count,
// a value in matching double quotes is read without them, lines beginning with ";" are
// comments. A write keeps every other line as it was and replaces the file atomically.
namespace platform {

// The value of `key` in `section`, or `defaultValue` when the file, the section or the key
// is missing. At most `bufferSize` - 1 bytes are returned, as a buffer of that size would hold.
std::string GetPrivateProfileString(std::string_view section, std::string_view key,
                                    std::string_view defaultValue, std::size_t bufferSize,
                                    const std::string& fileName);

// Sets `key` in `section` to `value`, adding the key, the section and the file where missing
// (never a folder). No value removes the key; no key removes the section with all its keys.
// Returns false when the file could not be written.
bool WritePrivateProfileString(std::string_view section, std::optional<std::string_view> key,
                               std::optional<std::string_view> value, const std::string& fileName);

} // namespace platform

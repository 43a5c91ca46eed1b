#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

// INI files, read and written the way the program's settings have always been kept.
//
// The text: a line "[name]" opens a section (the name runs to the line's last "]"); a line
// "key=value" inside a section is one entry; a line whose first non-blank character is ";" is
// a comment; every other line (blank, garbage, an entry before the first section header) is
// part of no entry and is never read. Names match without regard to ASCII case, blanks (space,
// tab, CR) around names and values do not count, and a value in matching double quotes is read
// without them. Lines end in LF or CR LF. Where a section or a key appears twice, the first one
// counts.
//
// A write keeps every other line byte for byte. It goes under an advisory lock (flock) on the
// file's folder to a temporary file "." + name + ".tmp" in that folder, which is flushed and then
// renamed over the file, so the file is always either the old one or the new one.
namespace platform {

// The value of `key` in `section`, or `defaultValue` when the file, the section or the key
// is missing. At most `bufferSize` - 1 bytes are returned, as a buffer of that size would hold.
std::string GetPrivateProfileString(std::string_view section, std::string_view key,
                                    std::string_view defaultValue, std::size_t bufferSize,
                                    const std::string& fileName);

// Sets `key` in `section` to `value`: an existing key's line is replaced in place, a missing
// key is added after the last non-blank line of its section, a missing section at the end of the
// file, and a missing file is created (never a folder). No value removes the key; no key removes
// every section of that name with all its lines; a removal from a missing file creates nothing.
// A value with blanks at either end, or in double quotes, is written in double quotes so that it
// reads back whole. Returns false when the file could not be written, and for names or a value
// that the text cannot hold (a line break or NUL anywhere; a key with "=" or beginning "[" or
// ";"); the file is then unchanged.
bool WritePrivateProfileString(std::string_view section, std::optional<std::string_view> key,
                               std::optional<std::string_view> value, const std::string& fileName);

} // namespace platform

#pragma once

#include <string>

// General INI routines for any existing INI file that a caller names. Each routine first tests
// that the file is an ordinary file (a folder or a hidden file counts as missing); when it is
// missing it shows the warning "File not found: <name>" with the routine's name and does nothing
// more, so no routine ever creates a file. When the test itself fails (a loop of links, a name
// too long, a folder that may not be searched) the routine throws the
// std::filesystem::filesystem_error of the test and does nothing else. A write that the file's
// user may not make, or that another running copy's write holds up for more than two seconds,
// leaves the file unchanged and goes unreported. Nothing in the program calls them.
namespace Module2 {

// The value of `Key` in `Section`, untrimmed, at most 254 bytes (a 255-byte buffer); empty when
// the file, the section or the key is missing, or the value is empty.
std::string GetKeyVal(const std::string& FileName, const std::string& Section,
                      const std::string& Key);

// Sets `Key` in `Section` to `Value`, adding the section and the key where missing.
void AddToINI(const std::string& FileName, const std::string& Section, const std::string& Key,
              const std::string& Value);

// Removes `Section` with all its keys.
void DeleteSection(const std::string& FileName, const std::string& Section);

// Removes `Key` from `Section`.
void DeleteKey(const std::string& FileName, const std::string& Section, const std::string& Key);

// Keeps `Key` in `Section` with an empty value.
void DeleteKeyValue(const std::string& FileName, const std::string& Section,
                    const std::string& Key);

} // namespace Module2

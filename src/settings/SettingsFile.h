#pragma once

#include "settings/DataFolder.h"
#include "settings/Options.h"

#include <string>
#include <vector>

// The four options in the "Options" section of settings.ini, in the data folder.
namespace settings {

inline constexpr int kDesignQuality = 75;

// The longest value read back, in bytes: the longest folder path the folder browser gives.
inline constexpr std::size_t kLongestValue = 254;

// The settings file's path: the data folder, a separator, "settings.ini".
std::string SettingsFilePath();

// One stored value, with blanks at its start and NUL characters removed; empty when missing.
// A value longer than kLongestValue bytes is cut there, at the start of a UTF-8 character.
std::string LoadIni(const std::string& section, const std::string& key);

// Several stored values of one section, each as LoadIni gives it, in one read of the file.
std::vector<std::string> LoadIniValues(const std::string& section,
                                       const std::vector<std::string>& keys);

// Writes one value under `lock`; non-zero on success, 0 when the file could not be written: its
// user may not write it, or another writer held the lock past its deadline.
int SaveIni(const std::string& KeySection, const std::string& strKey, const std::string& KeyValue,
            const platform::WriteLock& lock = IniWriteLock());

// Reads the four options, in one read of the file, as the record that the settings dialog
// applies to its controls.
Options LoadSettings();

// The stored quality text as a scroll-bar value: a whole number from 1 to 100, else 75.
int QualityFromText(const std::string& text);

// A stored colour flag: set unless the text is exactly "False".
bool FlagFromText(const std::string& text);

} // namespace settings

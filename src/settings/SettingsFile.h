#pragma once

#include <chrono>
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

// When a write that starts now stops waiting for another running copy's write.
std::chrono::steady_clock::time_point WriteDeadline();

// Writes one value; non-zero on success, 0 when the file could not be written: its user may not
// write it, or another writer held the file past `lockDeadline`.
int SaveIni(const std::string& KeySection, const std::string& strKey, const std::string& KeyValue,
            std::chrono::steady_clock::time_point lockDeadline = WriteDeadline());

// Reads the four options, in one read of the file, into the settings dialog's controls,
// creating the dialog hidden.
void LoadSettings();

// The stored quality text as a scroll-bar value: a whole number from 1 to 100, else 75.
int QualityFromText(const std::string& text);

// A stored colour flag: set unless the text is exactly "False".
bool FlagFromText(const std::string& text);

} // namespace settings

#pragma once

#include <string>

// The four options in the "Options" section of settings.ini, in the data folder.
namespace settings {

inline constexpr int kDesignQuality = 75;

// The settings file's path: the data folder, a separator, "settings.ini".
std::string SettingsFilePath();

// One stored value, cut to 99 bytes, with blanks at its start removed; empty when missing.
std::string LoadIni(const std::string& section, const std::string& key);

// Writes one value; non-zero on success, 0 when the file could not be written.
int SaveIni(const std::string& KeySection, const std::string& strKey, const std::string& KeyValue);

// Reads the four options into the settings dialog's controls, creating the dialog hidden.
void LoadSettings();

// The stored quality text as a scroll-bar value: a whole number from 1 to 100, else 75.
int QualityFromText(const std::string& text);

// A stored colour flag: set unless the text is exactly "False".
bool FlagFromText(const std::string& text);

} // namespace settings

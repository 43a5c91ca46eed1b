#pragma once

#include "platform/Profile.h"

#include <string>
#include <string_view>

namespace settings {

// The data folder that holds the settings file: one per user here, worked out and created once
// at start. Always ends in the path separator once set; empty before start-up has set it.
extern std::string strDataPath;

// Builds the data folder path into `strLogFolder` and creates that one folder level, for its
// user alone (0700). When no configuration folder is known the name is appended to what
// `strLogFolder` held.
void setLogPath(std::string& strLogFolder);

// Sets `strLogFolder` and then `strDataPath` to the data folder path, creating the folder.
void InitDataFolder(std::string& strLogFolder);

// The file that every write of an INI file locks, so that running copies of the program take
// turns: a file of the program's own in the data folder, which no other user may enter.
std::string WriteLockPath();

// The lock on WriteLockPath() that a write of an INI file takes, waited for platform::kLockWait
// from now. Writes handed one lock share that wait.
platform::WriteLock IniWriteLock();

// The part of `text` before its first NUL character; all of it when it holds none.
std::string TrimAtNull(std::string_view text);

} // namespace settings

/*
 * Works out the per-user data folder once at start, keeps it in strDataPath, and derives the INI
 * write lock's path from it; InitDataFolder must run before WriteLockPath or IniWriteLock, since
 * until then strDataPath is empty and the lock path is just the separator plus "ini.lock".
 */
#include "settings/DataFolder.h"

#include "platform/FileSystem.h"

#include <optional>

namespace settings {

std::string strDataPath;

namespace {

constexpr std::string_view kDataFolderName = "Velmora";
constexpr std::string_view kWriteLockName = "ini.lock";

} // namespace

void setLogPath(std::string& strLogFolder) {
    // A failure here must never stop the start: the folder simply stays as far as it got.
    try {
        if (const std::optional<std::string> folder = platform::CommonAppDataFolder()) {
            strLogFolder = TrimAtNull(*folder);
        }
        // With no known folder, a cleared strLogFolder becomes separator + "Velmora" + separator,
        // for example "/Velmora/" on POSIX.
        strLogFolder += platform::kPathSeparator;
        strLogFolder += kDataFolderName;
        strLogFolder += platform::kPathSeparator;
        platform::CreatePrivateDirectory(strLogFolder);
    } catch (...) {
    }
}

void InitDataFolder(std::string& strLogFolder) {
    strLogFolder.clear();
    setLogPath(strLogFolder);
    strDataPath = strLogFolder;
}

std::string WriteLockPath() {
    return strDataPath + platform::kPathSeparator + std::string(kWriteLockName);
}

platform::WriteLock IniWriteLock() {
    return platform::LockFor(WriteLockPath());
}

std::string TrimAtNull(std::string_view text) {
    return std::string(text.substr(0, text.find('\0')));
}

} // namespace settings

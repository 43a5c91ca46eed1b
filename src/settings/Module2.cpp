#include "settings/Module2.h"

#include "platform/Dialogs.h"
#include "platform/FileSystem.h"
#include "platform/Profile.h"
#include "settings/DataFolder.h"

#include <optional>

namespace settings::Module2 {

namespace {

constexpr std::size_t kValueBufferSize = 255;

// The existence test with its message: true when the file is there to work on. A failure of
// the test itself is the caller's to handle.
bool FileFound(const std::string& FileName, const char* routine) {
    if (platform::OrdinaryFileExists(FileName)) {
        return true;
    }
    platform::MsgBox(nullptr,
                     "File not found: " + FileName + "\r\nPlease refer to code in function '" +
                         routine + "'",
                     platform::kExclamation, "INI file not found");
    return false;
}

// The write, which reports nothing to the caller.
void Write(std::string_view section, std::optional<std::string_view> key,
           std::optional<std::string_view> value, const std::string& FileName) {
    platform::WritePrivateProfileString(section, key, value, FileName, IniWriteLock());
}

} // namespace

std::string GetKeyVal(const std::string& FileName, const std::string& Section,
                      const std::string& Key) {
    if (!FileFound(FileName, "GetKeyVal")) {
        return {};
    }
    // The buffer's text ends at its first NUL, which a value read from the file may hold.
    return settings::TrimAtNull(
        platform::GetPrivateProfileString(Section, Key, "", kValueBufferSize, FileName));
}

void AddToINI(const std::string& FileName, const std::string& Section, const std::string& Key,
              const std::string& Value) {
    if (FileFound(FileName, "AddToINI")) {
        Write(Section, Key, Value, FileName);
    }
}

void DeleteSection(const std::string& FileName, const std::string& Section) {
    if (FileFound(FileName, "DeleteSection")) {
        Write(Section, std::nullopt, std::nullopt, FileName);
    }
}

void DeleteKey(const std::string& FileName, const std::string& Section, const std::string& Key) {
    if (FileFound(FileName, "DeleteKey")) {
        Write(Section, Key, std::nullopt, FileName);
    }
}

void DeleteKeyValue(const std::string& FileName, const std::string& Section,
                    const std::string& Key) {
    if (FileFound(FileName, "DeleteKeyValue")) {
        Write(Section, Key, "", FileName);
    }
}

} // namespace settings::Module2

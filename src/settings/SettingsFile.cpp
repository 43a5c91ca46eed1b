#include "SettingsFile.h"

#include "DataFolder.h"
#include "frmSettings.h"
#include "platform/FileSystem.h"
#include "platform/Profile.h"

#include <QLineEdit>
#include <QScrollBar>
#include <QString>
#include <algorithm>
#include <charconv>

namespace settings {

namespace {

constexpr std::size_t kLoadBufferSize = 100;

std::string TrimBlanks(const std::string& text) {
    const auto first = text.find_first_not_of(' ');
    if (first == std::string::npos) {
        return {};
    }
    const auto last = text.find_last_not_of(' ');
    return text.substr(first, last - first + 1);
}

} // namespace

std::string SettingsFilePath() {
    return strDataPath + platform::kPathSeparator + "settings.ini";
}

std::string LoadIni(const std::string& section, const std::string& key) {
    const std::string copied =
        platform::GetPrivateProfileString(section, key, "", kLoadBufferSize, SettingsFilePath());
    if (copied.empty()) {
        return {};
    }
    // The value sits in a NUL-padded buffer; trimming the whole buffer only strips leading
    // blanks, because the padding shields any trailing ones.
    std::string buffer = copied;
    buffer.resize(kLoadBufferSize, '\0');
    std::string trimmed = TrimBlanks(buffer);
    std::erase(trimmed, '\0');
    return trimmed;
}

int SaveIni(const std::string& KeySection, const std::string& strKey, const std::string& KeyValue) {
    return platform::WritePrivateProfileString(KeySection, strKey, KeyValue, SettingsFilePath())
               ? 1
               : 0;
}

int QualityFromText(const std::string& text) {
    const std::string digits = TrimBlanks(text);
    int value = 0;
    const char* begin = digits.data();
    const char* end = digits.data() + digits.size();
    if (begin != end && *begin == '+') {
        ++begin;
    }
    const auto [stop, error] = std::from_chars(begin, end, value);
    if (begin == end || error != std::errc() || stop != end || value < 1 || value > 100) {
        return kDesignQuality;
    }
    return value;
}

bool FlagFromText(const std::string& text) {
    return text != "False";
}

void LoadSettings() {
    frmSettings& dialog = frmSettings::instance();
    dialog.SetOption8bpp(FlagFromText(LoadIni("Options", "rbJPG8bpp")));
    dialog.SetOption24bpp(FlagFromText(LoadIni("Options", "rbJPG24bpp")));
    dialog.sldJPGQuality->setValue(QualityFromText(LoadIni("Options", "sldJPGQuality")));
    dialog.txtOutputFolder->setText(QString::fromStdString(LoadIni("Options", "txtOutputFolder")));
}

} // namespace settings

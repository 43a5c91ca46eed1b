#include "settings/SettingsFile.h"

#include "platform/FileSystem.h"
#include "platform/Profile.h"
#include "settings/DataFolder.h"

#include <algorithm>
#include <charconv>

namespace settings {

namespace {

// One byte more than is kept, to tell where the cut falls in a longer value.
constexpr std::size_t kReadBufferSize = kLongestValue + 2;

bool IsContinuationByte(char byte) {
    return (static_cast<unsigned char>(byte) & 0xC0) == 0x80;
}

// `text` cut to at most `limit` bytes, before the character that the limit would split. Bytes
// that are not UTF-8 there are cut at the limit itself.
std::string CutAtCharacter(std::string text, std::size_t limit) {
    if (text.size() <= limit) {
        return text;
    }
    std::size_t cut = limit;
    while (cut > 0 && limit - cut < 3 && IsContinuationByte(text[cut])) {
        --cut;
    }
    text.resize(IsContinuationByte(text[cut]) ? limit : cut);
    return text;
}

std::string TrimBlanks(const std::string& text) {
    const auto first = text.find_first_not_of(' ');
    if (first == std::string::npos) {
        return {};
    }
    const auto last = text.find_last_not_of(' ');
    return text.substr(first, last - first + 1);
}

// A value as LoadIni gives it. Only blanks at the start go: the value has always been read
// into a buffer padded with NULs, which shield blanks at its end.
std::string LoadedValue(const std::string& copied) {
    std::string value = CutAtCharacter(copied, kLongestValue);
    value.erase(0, value.find_first_not_of(' '));
    std::erase(value, '\0');
    return value;
}

} // namespace

std::string SettingsFilePath() {
    return strDataPath + platform::kPathSeparator + "settings.ini";
}

std::string LoadIni(const std::string& section, const std::string& key) {
    return LoadIniValues(section, {key}).front();
}

std::vector<std::string> LoadIniValues(const std::string& section,
                                       const std::vector<std::string>& keys) {
    const std::vector<std::string_view> names(keys.begin(), keys.end());
    std::vector<std::string> values =
        platform::GetPrivateProfileStrings(section, names, "", kReadBufferSize, SettingsFilePath());
    for (std::string& value : values) {
        value = LoadedValue(value);
    }
    return values;
}

int SaveIni(const std::string& KeySection, const std::string& strKey, const std::string& KeyValue,
            const platform::WriteLock& lock) {
    return platform::WritePrivateProfileString(KeySection, strKey, KeyValue, SettingsFilePath(),
                                               lock)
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

Options LoadSettings() {
    const std::vector<std::string> values =
        LoadIniValues("Options", {"rbJPG8bpp", "rbJPG24bpp", "sldJPGQuality", "txtOutputFolder"});
    Options options;
    options.rbJPG8bpp = FlagFromText(values[0]);
    options.rbJPG24bpp = FlagFromText(values[1]);
    options.sldJPGQuality = QualityFromText(values[2]);
    options.txtOutputFolder = values[3];
    return options;
}

} // namespace settings

/*
 * Checks the settings file layer: the text parsers for quality and flags, how LoadSettings maps
 * the Options section of settings.ini onto the dialog, and how SaveIni and LoadIni write and read
 * single keys. Each fixture test points strDataPath at a fresh temporary folder in SetUp, then
 * clears it and unloads the dialog in TearDown, so no test sees another's file or dialog. Most
 * tests write settings.ini by hand through WriteOptions or WriteFile, call LoadSettings, and read
 * the result back off the dialog's controls or CurrentOptions. Written files are compared byte for
 * byte, while damaged input is checked only against the ranges its values must keep.
 */
#include "settings/SettingsFile.h"

#include "settings/DataFolder.h"
#include "settings/frmSettings.h"
#include "support/OrdinaryUser.h"
#include "support/TempFolder.h"

#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>
#include <QScrollBar>
#include <filesystem>
#include <gtest/gtest.h>
#include <optional>
#include <random>
#include <sys/inotify.h>
#include <unistd.h>

namespace fs = std::filesystem;
using namespace std::string_literals;
using testsupport::ReadFile;
using testsupport::TempFolder;
using testsupport::WriteFile;

namespace {

// Valid text is an integer from 1 to 100 once surrounding blanks and a leading plus sign are
// allowed for. Anything else gives 75 rather than a clamped value, so "101" becomes 75 and not
// 100. A number too large for an int also gives 75.
TEST(SettingsFile, QualityTextOutsideOneToHundredLoadsAsDesignValue) {
    const std::pair<const char*, int> cases[] = {
        {"75", 75},
        {"1", 1},
        {"100", 100},
        {" 42 ", 42},
        {"+9", 9},
        {"0", 75},
        {"101", 75},
        {"-5", 75},
        {"", 75},
        {"abc", 75},
        {"7.5", 75},
        {"50x", 75},
        {"99999999999999999999", 75},
    };
    for (const auto& [text, quality] : cases) {
        SCOPED_TRACE(text);
        EXPECT_EQ(settings::QualityFromText(text), quality);
    }
}

// The comparison is exact and case-sensitive, so "false", "FALSE", the empty text, "0" and a False
// with a leading blank all read as true.
TEST(SettingsFile, OnlyExactFalseClearsAFlag) {
    EXPECT_FALSE(settings::FlagFromText("False"));
    for (const char* text : {"True", "false", "FALSE", "", "0", " False"}) {
        SCOPED_TRACE(text);
        EXPECT_TRUE(settings::FlagFromText(text));
    }
}

// The data folder is a fresh temporary folder; the dialog and the path are gone afterwards.
class SettingsFileTest : public testing::Test {
protected:
    // Every test here keeps strDataPath with a trailing slash after the folder.
    void SetUp() override { strDataPath = temp_.path() + "/"; }
    void TearDown() override {
        // Unloading the dialog means the next test's instance() meets no loaded dialog and starts
        // again from the design values.
        frmSettings::unload();
        strDataPath.clear();
    }

    std::string Ini() const { return temp_.file("settings.ini"); }

    // An "Options" section holding the keys that have a value.
    void WriteOptions(
        std::initializer_list<std::pair<const char*, std::optional<std::string>>> keys) const {
        // A key given std::nullopt is left out of the section entirely. This is how the tables
        // tell a missing key apart from one stored with an empty value.
        std::string text = "[Options]\n";
        for (const auto& [key, value] : keys) {
            if (value) {
                text += std::string(key) + "=" + *value + "\n";
            }
        }
        WriteFile(Ini(), text);
    }

    // instance() creates the dialog on its first call, so the first use in a test also builds it.
    static frmSettings& Dialog() { return frmSettings::instance(); }
    static std::string FolderText() { return Dialog().txtOutputFolder->text().toStdString(); }

    TempFolder temp_;
};

// Read together, the rows give one rule. rbJPG24bpp takes FlagFromText of its own key, a missing
// key counting as true. rbJPG8bpp is set only when its own key reads as true and rbJPG24bpp ended
// up clear. So two true flags give 24bpp, two missing keys give 24bpp, and two exact Falses leave
// both options clear.
TEST_F(SettingsFileTest, ColourFlagsFollowTheOutcomeTable) {
    using Stored = std::optional<std::string>;
    const struct {
        Stored stored8bpp;
        Stored stored24bpp;
        bool flag8bpp;
        bool flag24bpp;
    } cases[] = {
        {"False", "False", false, false},
        {"False", std::nullopt, false, true},
        {"False", "True", false, true},
        {std::nullopt, "False", true, false},
        {"True", "False", true, false},
        {"false", "False", true, false},
        {"", "False", true, false},
        {"True", "True", false, true},
        {"FALSE", "false", false, true},
        {std::nullopt, std::nullopt, false, true},
        {"  False ", "\"False\"", false, false}, // blanks and quotes are not part of a value
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::PrintToString(c.stored8bpp) + " / " +
                     testing::PrintToString(c.stored24bpp));
        WriteOptions({{"rbJPG8bpp", c.stored8bpp}, {"rbJPG24bpp", c.stored24bpp}});
        // The outcome does not depend on the flags' state before the load.
        for (const bool setBefore : {true, false}) {
            Dialog().SetOption8bpp(setBefore);
            Dialog().SetOption24bpp(!setBefore);
            settings::LoadSettings();
            EXPECT_EQ(Dialog().rbJPG8bpp->isChecked(), c.flag8bpp);
            EXPECT_EQ(Dialog().rbJPG24bpp->isChecked(), c.flag24bpp);
        }
    }
}

// With no settings.ini the load still overwrites the values set just before: the colour becomes
// 24bpp and the quality 75. The folder becomes empty, not the design folder the dialog was built
// with. Reading must not create the missing file.
TEST_F(SettingsFileTest, NoSettingsFileLoadsTheColourOfTheDesignAndAnEmptyFolder) {
    Dialog().SetOption8bpp(true);
    Dialog().sldJPGQuality->setValue(10);
    settings::LoadSettings();
    EXPECT_FALSE(Dialog().rbJPG8bpp->isChecked());
    EXPECT_TRUE(Dialog().rbJPG24bpp->isChecked());
    EXPECT_EQ(Dialog().sldJPGQuality->value(), 75);
    EXPECT_EQ(FolderText(), "");
    EXPECT_FALSE(fs::exists(Ini())) << "loading creates no file";
}

// Unlike the parser test, here the text also passes through the ini reading, which drops the
// quotes around a value, so "60" in quotes loads as 60. The label beside the slider must show the
// same number the slider holds after the load.
TEST_F(SettingsFileTest, QualityMissingOrInvalidLoadsAs75) {
    const std::pair<std::optional<std::string>, int> cases[] = {
        {std::nullopt, 75}, {"", 75}, {"0", 75},    {"101", 75},  {"abc", 75},
        {"-5", 75},         {"1", 1}, {"100", 100}, {" 42 ", 42}, {"\"60\"", 60},
    };
    for (const auto& [stored, quality] : cases) {
        SCOPED_TRACE(testing::PrintToString(stored));
        WriteOptions({{"sldJPGQuality", stored}});
        Dialog().sldJPGQuality->setValue(10); // no case loads 10
        settings::LoadSettings();
        EXPECT_EQ(Dialog().sldJPGQuality->value(), quality);
        EXPECT_EQ(Dialog().lblJPGValue->text(), QString::number(quality));
    }
}

// SaveIni returns 1 on success. The first write creates the file with its section header, and
// later new keys follow in the order they were written.
TEST_F(SettingsFileTest, SaveIniWritesAndLoadSettingsReadsBackTheFourOptions) {
    EXPECT_EQ(settings::SaveIni("Options", "rbJPG8bpp", "True"), 1);
    EXPECT_EQ(settings::SaveIni("Options", "rbJPG24bpp", "False"), 1);
    EXPECT_EQ(settings::SaveIni("Options", "sldJPGQuality", "33"), 1);
    EXPECT_EQ(settings::SaveIni("Options", "txtOutputFolder", "/srv/out"), 1);
    EXPECT_EQ(ReadFile(Ini()), "[Options]\nrbJPG8bpp=True\nrbJPG24bpp=False\nsldJPGQuality=33\n"
                               "txtOutputFolder=/srv/out\n");
    settings::LoadSettings();
    EXPECT_TRUE(Dialog().rbJPG8bpp->isChecked());
    EXPECT_FALSE(Dialog().rbJPG24bpp->isChecked());
    EXPECT_EQ(Dialog().sldJPGQuality->value(), 33);
    EXPECT_EQ(FolderText(), "/srv/out");

    // Rewriting a key that already exists reads back the new value. Afterwards the folder holds
    // only settings.ini and ini.lock, so a write leaves no temporary file behind.
    EXPECT_EQ(settings::SaveIni("Options", "sldJPGQuality", "75"), 1);
    EXPECT_EQ(settings::LoadIni("Options", "sldJPGQuality"), "75");
    EXPECT_EQ(testsupport::FolderEntries(temp_.path()),
              (std::vector<std::string>{"ini.lock", "settings.ini"}))
        << "no file but settings.ini and the lock of its writes";
}

// A folder of `length` bytes, with two-byte and three-byte characters in it.
std::string FolderOfLength(std::size_t length) {
    // The pieces cycle through one-byte, two-byte and three-byte characters and slashes. The loop
    // stops at or past `length`, so resize only ever shortens here, and the cut can fall inside a
    // multi-byte character.
    std::string folder = "/";
    for (int i = 0; folder.size() < length; ++i) {
        const std::string pieces[] = {"a", "\xC3\xA9", "/", "\xE2\x82\xAC", "z"};
        folder += pieces[i % 5];
    }
    folder.resize(length, 'x');
    return folder;
}

// The stored text is always written whole, and only reading limits it. A folder of up to 254 bytes
// reads back unchanged. A longer valid UTF-8 folder is cut back to the last whole character at or
// before byte 254: the 255-byte case loses one byte, and the three-byte run keeps 253 bytes. Bytes
// that are not UTF-8 are cut at exactly 254.
TEST_F(SettingsFileTest, FoldersUpTo254BytesAreReadWholeAndLongerOnesCutAtACharacter) {
    const std::string notUtf8 = "/out/\xFF\xFE caf\xE9/\x80\xC3(";
    const std::string euros = "/" + [] {
        std::string text;
        while (text.size() < 300) {
            text += "\xE2\x82\xAC"; // three bytes each
        }
        return text;
    }();
    const struct {
        const char* what;
        std::string stored;
        std::string read;
    } cases[] = {
        {"120 bytes", FolderOfLength(120), FolderOfLength(120)},
        {"150 bytes", FolderOfLength(150), FolderOfLength(150)},
        {"254 bytes", FolderOfLength(254), FolderOfLength(254)},
        {"255 bytes", "/" + std::string(254, 'd'), "/" + std::string(253, 'd')},
        {"not UTF-8", notUtf8, notUtf8},
        // 1 + 3 * 84 = 253 bytes fit; the next character would end past 254.
        {"a character across byte 254", euros, euros.substr(0, 253)},
        {"bytes that are not UTF-8 across byte 254", std::string(300, '\x80'),
         std::string(254, '\x80')},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(settings::SaveIni("Options", "txtOutputFolder", c.stored), 1);
        EXPECT_EQ(ReadFile(Ini()), "[Options]\ntxtOutputFolder=" + c.stored + "\n");
        EXPECT_EQ(settings::LoadIni("Options", "txtOutputFolder"), c.read);
        settings::LoadSettings();
        // LoadSettings applies the same limit, so the dialog's folder always equals what LoadIni
        // gave.
        EXPECT_EQ(Dialog().CurrentOptions().txtOutputFolder, c.read);
    }
}

// An inotify watch counts IN_OPEN events on settings.ini during one LoadSettings. Exactly one open
// means all four keys come from a single reading of the file.
TEST_F(SettingsFileTest, LoadSettingsReadsTheFileOnce) {
    WriteOptions({{"rbJPG8bpp", "True"},
                  {"rbJPG24bpp", "False"},
                  {"sldJPGQuality", "40"},
                  {"txtOutputFolder", "/o"}});
    // Non-blocking mode lets the read loop below end as soon as the event queue is empty, instead
    // of waiting for more events.
    const int watch = inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
    ASSERT_GE(watch, 0);
    ASSERT_GE(inotify_add_watch(watch, Ini().c_str(), IN_OPEN), 0);
    settings::LoadSettings();
    int opens = 0;
    alignas(inotify_event) char events[4096];
    // read fails once the queue is drained, which ends the loop. Each buffer holds events back to
    // back, each a fixed header followed by `len` bytes of name, so the cursor steps by both.
    for (ssize_t size; (size = read(watch, events, sizeof events)) > 0;) {
        for (char* at = events; at < events + size;) {
            const auto* event = reinterpret_cast<inotify_event*>(at);
            opens += (event->mask & IN_OPEN) != 0 ? 1 : 0;
            at += sizeof(inotify_event) + event->len;
        }
    }
    close(watch);
    EXPECT_EQ(opens, 1);
    EXPECT_TRUE(Dialog().rbJPG8bpp->isChecked());
    EXPECT_EQ(Dialog().sldJPGQuality->value(), 40);
    EXPECT_EQ(FolderText(), "/o");
}

// Each case stores the same four values in a different frame: a byte order mark with LF ends, bare
// CR ends, and a byte order mark with CRLF ends and no final line end. After loading, a SaveIni of
// one key must change only that value. The mark and the line ends stay as they were, and the
// existing header is found, so no second Options section is appended.
TEST_F(SettingsFileTest, AByteOrderMarkAndCrLineEndsAreReadAndKept) {
    const std::pair<std::string, std::string> cases[] = {
        {"\xEF\xBB\xBF[Options]\nrbJPG8bpp=True\nrbJPG24bpp=False\nsldJPGQuality="
         "40\ntxtOutputFolder=/o\n",
         "\xEF\xBB\xBF[Options]\nrbJPG8bpp=True\nrbJPG24bpp=False\nsldJPGQuality="
         "41\ntxtOutputFolder=/o\n"},
        {"[Options]\rrbJPG8bpp=True\rrbJPG24bpp=False\rsldJPGQuality=40\rtxtOutputFolder=/o\r",
         "[Options]\rrbJPG8bpp=True\rrbJPG24bpp=False\rsldJPGQuality=41\rtxtOutputFolder=/o\r"},
        {"\xEF\xBB\xBF[Options]\r\nrbJPG8bpp=True\r\nrbJPG24bpp=False\r\nsldJPGQuality="
         "40\r\ntxtOutputFolder=/o",
         "\xEF\xBB\xBF[Options]\r\nrbJPG8bpp=True\r\nrbJPG24bpp=False\r\nsldJPGQuality="
         "41\r\ntxtOutputFolder=/o"},
    };
    for (const auto& [stored, written] : cases) {
        SCOPED_TRACE(testing::PrintToString(stored));
        WriteFile(Ini(), stored);
        settings::LoadSettings();
        EXPECT_TRUE(Dialog().rbJPG8bpp->isChecked());
        EXPECT_FALSE(Dialog().rbJPG24bpp->isChecked());
        EXPECT_EQ(Dialog().sldJPGQuality->value(), 40);
        EXPECT_EQ(FolderText(), "/o");
        EXPECT_EQ(settings::SaveIni("Options", "sldJPGQuality", "41"), 1);
        EXPECT_EQ(ReadFile(Ini()), written) << "no second section, the line ends kept";
    }
}

// The file is made read-only for its owner. An update of an existing key and the addition of a new
// one both return 0, the text stays as it was, and not even ini.lock is left in the folder.
TEST_F(SettingsFileTest, AReadOnlySettingsFileIsLeftAsItIs) {
    RUN_AS_ORDINARY_USER();
    const std::string stored = "[Options]\nsldJPGQuality=40\n";
    WriteFile(Ini(), stored);
    fs::permissions(Ini(), fs::perms::owner_read);
    EXPECT_EQ(settings::SaveIni("Options", "sldJPGQuality", "41"), 0);
    EXPECT_EQ(settings::SaveIni("Options", "txtOutputFolder", "/new"), 0);
    EXPECT_EQ(ReadFile(Ini()), stored);
    EXPECT_EQ(testsupport::FolderEntries(temp_.path()), (std::vector<std::string>{"settings.ini"}));
}

// Blanks before a folder are dropped on reading but blanks after it are kept, so a folder cannot
// start with a blank but can end with one.
TEST_F(SettingsFileTest, FolderTextKeepsTrailingBlanksButNotLeadingOnes) {
    EXPECT_EQ(settings::SaveIni("Options", "txtOutputFolder", "  /lead"), 1);
    EXPECT_EQ(settings::LoadIni("Options", "txtOutputFolder"), "/lead");
    EXPECT_EQ(settings::SaveIni("Options", "txtOutputFolder", "/trail  "), 1);
    EXPECT_EQ(settings::LoadIni("Options", "txtOutputFolder"), "/trail  ");
}

// The dialog starts with a non-empty design folder. A settings file that exists but lacks the
// folder key must clear the folder, not leave the design value in place.
TEST_F(SettingsFileTest, AFileWithTheQualityButNoFolderGivesAnEmptyFolderText) {
    WriteOptions({{"sldJPGQuality", "50"}});
    ASSERT_FALSE(FolderText().empty()) << "the dialog's design value";
    settings::LoadSettings();
    EXPECT_EQ(Dialog().sldJPGQuality->value(), 50);
    EXPECT_EQ(FolderText(), "");
}

// An empty value, an all-blank value, a missing key and a missing section all read as the empty
// text, and LoadIni gives no way to tell them apart. An empty value can also be saved and read
// back.
TEST_F(SettingsFileTest, LoadIniOfAnEmptyValueGivesTheEmptyText) {
    WriteOptions({{"txtOutputFolder", ""}, {"blank", "   "}});
    EXPECT_EQ(settings::LoadIni("Options", "txtOutputFolder"), "");
    EXPECT_EQ(settings::LoadIni("Options", "blank"), "");
    EXPECT_EQ(settings::LoadIni("Options", "missing"), "");
    EXPECT_EQ(settings::LoadIni("Missing", "txtOutputFolder"), "");
    EXPECT_EQ(settings::SaveIni("Options", "txtOutputFolder", ""), 1);
    EXPECT_EQ(settings::LoadIni("Options", "txtOutputFolder"), "");
    settings::LoadSettings();
    EXPECT_EQ(FolderText(), "");
}

// When the data folder itself does not exist, SaveIni returns 0 and leaves the temporary folder
// empty: no data folder, no settings file and no lock file.
TEST_F(SettingsFileTest, SaveIniWithoutTheDataFolderFailsAndCreatesNoFolder) {
    strDataPath = temp_.file("missing") + "/";
    EXPECT_EQ(settings::SaveIni("Options", "sldJPGQuality", "75"), 0);
    EXPECT_FALSE(fs::exists(temp_.file("missing")));
    EXPECT_TRUE(fs::is_empty(temp_.path()));
}

// The fixed seed gives the same random bytes on every run, so a failure repeats. Each damaged file
// must load with the quality in 1 to 100, at most one colour option set and a folder of at most
// kLongestValue bytes. The file must stay unchanged afterwards.
TEST_F(SettingsFileTest, ADamagedSettingsFileLoadsWithValuesInRange) {
    std::mt19937 random(7);
    std::string binary;
    for (int i = 0; i < 50'000; ++i) {
        binary += static_cast<char>(random() % 256);
    }
    const std::string longLine(1'000'000, 'z');
    // The s suffix makes a std::string that keeps the embedded NUL bytes; a plain character
    // literal would end at the first one.
    const std::pair<const char*, std::string> cases[] = {
        {"binary bytes", binary},
        {"NUL bytes", "[Options]\0\nsldJPGQuality=4\0"s + "2\ntxtOutputFolder=/a\0b\n"s},
        {"binary after a header", "[Options]\n" + binary},
        {"long lines", "[Options]\ntxtOutputFolder=" + longLine + "\nsldJPGQuality=" + longLine +
                           "\n" + longLine + "\nrbJPG8bpp=" + longLine + "\n"},
        {"duplicate sections", "[Options]\nsldJPGQuality=30\n[OPTIONS]\nsldJPGQuality=90\n"
                               "rbJPG24bpp=False\n[Options]\nsldJPGQuality=20\n"},
        {"duplicate keys", "[Options]\nsldJPGQuality=30\nsldjpgquality=90\n"},
        {"garbage", "=\n[\n]\n[[]]\n;[Options]\n[Options\nsldJPGQuality==\n==\n\"\n"},
        {"CR line ends", "[Options]\r\nsldJPGQuality=64\r\r\ntxtOutputFolder=/x\r\n"},
    };
    for (const auto& [name, content] : cases) {
        SCOPED_TRACE(name);
        WriteFile(Ini(), content);
        settings::LoadSettings();
        const Options options = Dialog().CurrentOptions();
        EXPECT_GE(options.sldJPGQuality, 1);
        EXPECT_LE(options.sldJPGQuality, 100);
        EXPECT_FALSE(options.rbJPG8bpp && options.rbJPG24bpp);
        EXPECT_LE(options.txtOutputFolder.size(), settings::kLongestValue);
        EXPECT_EQ(ReadFile(Ini()), content) << "loading leaves the file as it was";
    }
    // With repeated section headers, the quality from the first [Options] section wins over the
    // later ones.
    WriteFile(Ini(), "[Options]\nsldJPGQuality=30\n[OPTIONS]\nsldJPGQuality=90\n");
    settings::LoadSettings();
    EXPECT_EQ(Dialog().sldJPGQuality->value(), 30) << "the first section counts";
}

} // namespace

/*
 * Tests the data-folder setup. InitDataFolder sets the global strDataPath to
 * "<XDG_CONFIG_HOME>/Velmora/" and creates that folder with owner-only rights. With neither
 * XDG_CONFIG_HOME nor HOME set, it builds the path from an empty base. setLogPath appends the same
 * folder name to whatever its argument already held. TrimAtNull cuts a string at its first NUL
 * byte. strDataPath is shared with the code under test, so the fixture clears it after each test
 * and no result leaks into the next one.
 */
#include "settings/DataFolder.h"

#include "support/TempFolder.h"

#include <filesystem>
#include <gtest/gtest.h>

using namespace std::string_literals;
using testsupport::ScopedEnv;
using testsupport::TempFolder;

namespace {

class DataFolderTest : public testing::Test {
protected:
    void TearDown() override { strDataPath.clear(); }
};

TEST_F(DataFolderTest, FirstAndLaterStartGiveTheSameFolder) {
    TempFolder temp;
    ScopedEnv xdg("XDG_CONFIG_HOME", temp.path());
    std::string strLogFolder = "left over";

    settings::InitDataFolder(strLogFolder);
    EXPECT_EQ(strDataPath, temp.path() + "/Velmora/");
    EXPECT_TRUE(std::filesystem::is_directory(temp.file("Velmora")));
    // Nobody else may enter it, so nobody else can hold the lock of its writes.
    EXPECT_EQ(std::filesystem::status(temp.file("Velmora")).permissions() &
                  std::filesystem::perms::all,
              std::filesystem::perms::owner_all);

    // A second call finds the folder already there. It must give the same path and not fail on the
    // existing directory.
    settings::InitDataFolder(strLogFolder);
    EXPECT_EQ(strDataPath, temp.path() + "/Velmora/");
}

// With both variables unset, the base is empty and the path becomes "/Velmora/". The folder is
// removed afterwards only if it did not exist before the test, so an existing /Velmora is never
// touched.
TEST_F(DataFolderTest, NoConfigurationFolderFallsBackToRootFolderName) {
    ScopedEnv xdg("XDG_CONFIG_HOME", std::nullopt);
    ScopedEnv home("HOME", std::nullopt);
    const bool existedBefore = std::filesystem::exists("/Velmora");
    std::string strLogFolder;
    settings::InitDataFolder(strLogFolder);
    EXPECT_EQ(strDataPath, "/Velmora/");
    if (!existedBefore) {
        std::error_code ignored;
        std::filesystem::remove("/Velmora", ignored);
    }
}

// Example: "/nonexistent-parent" becomes "/nonexistent-parent/Velmora/". The parent does not have
// to exist for this.
TEST_F(DataFolderTest, SetLogPathAppendsToWhatItHeldWhenNoFolderIsKnown) {
    ScopedEnv xdg("XDG_CONFIG_HOME", std::nullopt);
    ScopedEnv home("HOME", std::nullopt);
    std::string strLogFolder = "/nonexistent-parent";
    settings::setLogPath(strLogFolder);
    EXPECT_EQ(strLogFolder, "/nonexistent-parent/Velmora/");
}

TEST_F(DataFolderTest, TrimAtNull) {
    const std::pair<std::string, std::string> cases[] = {
        {"abc\0def"s, "abc"}, {"abcdef", "abcdef"}, {"\0abc"s, ""}, {"", ""}};
    for (const auto& [text, trimmed] : cases) {
        SCOPED_TRACE(testing::PrintToString(text));
        EXPECT_EQ(settings::TrimAtNull(text), trimmed);
    }
}

} // namespace

#include "platform/FileSystem.h"

#include "support/TempFolder.h"

#include <filesystem>
#include <gtest/gtest.h>

namespace fs = std::filesystem;
using testsupport::ScopedEnv;
using testsupport::TempFolder;

namespace {

TEST(CommonAppDataFolder, PrefersXdgConfigHomeAndCreatesIt) {
    TempFolder temp;
    ScopedEnv xdg("XDG_CONFIG_HOME", temp.file("config/nested"));
    EXPECT_EQ(platform::CommonAppDataFolder(), temp.file("config/nested"));
    EXPECT_TRUE(fs::is_directory(temp.file("config/nested")));
}

TEST(CommonAppDataFolder, FallsBackToHomeConfig) {
    TempFolder temp;
    ScopedEnv xdg("XDG_CONFIG_HOME", "relative/path");
    ScopedEnv home("HOME", temp.path());
    EXPECT_EQ(platform::CommonAppDataFolder(), temp.file(".config"));
    EXPECT_TRUE(fs::is_directory(temp.file(".config")));
}

TEST(CommonAppDataFolder, NothingWithoutAnAbsoluteFolder) {
    ScopedEnv xdg("XDG_CONFIG_HOME", std::nullopt);
    ScopedEnv home("HOME", "");
    EXPECT_EQ(platform::CommonAppDataFolder(), std::nullopt);
}

TEST(FileSystem, CreateDirectoryMakesOneLevelOnly) {
    TempFolder temp;
    EXPECT_TRUE(platform::CreateDirectory(temp.file("one")));
    EXPECT_FALSE(platform::CreateDirectory(temp.file("one"))) << "exists already";
    EXPECT_FALSE(platform::CreateDirectory(temp.file("two/three")));
    EXPECT_FALSE(fs::exists(temp.file("two")));
}

TEST(FileSystem, OrdinaryFileExcludesFoldersAndHiddenFiles) {
    TempFolder temp;
    testsupport::WriteFile(temp.file("plain.ini"), "x");
    testsupport::WriteFile(temp.file(".hidden.ini"), "x");
    fs::create_directory(temp.file("folder.ini"));
    EXPECT_TRUE(platform::OrdinaryFileExists(temp.file("plain.ini")));
    EXPECT_FALSE(platform::OrdinaryFileExists(temp.file(".hidden.ini")));
    EXPECT_FALSE(platform::OrdinaryFileExists(temp.file("folder.ini")));
    EXPECT_FALSE(platform::OrdinaryFileExists(temp.file("missing.ini")));
}

TEST(FileSystem, FileLengthOfMissingFileFails) {
    TempFolder temp;
    testsupport::WriteFile(temp.file("five"), "12345");
    EXPECT_EQ(platform::FileLength(temp.file("five")), 5u);
    EXPECT_THROW(platform::FileLength(temp.file("missing")), fs::filesystem_error);
}

TEST(FileSystem, HomeFolderChildFallsBackToRoot) {
    {
        ScopedEnv home("HOME", "/home/someone");
        EXPECT_EQ(platform::HomeFolderChild("Velmora"), "/home/someone/Velmora");
    }
    ScopedEnv home("HOME", std::nullopt);
    EXPECT_EQ(platform::HomeFolderChild("Velmora"), "/Velmora");
}

} // namespace

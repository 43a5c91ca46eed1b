/*
 * Checks the POSIX file helpers on real folders inside a temporary folder. It covers where the
 * common application data folder is found and how its levels are made, one-level folder creation
 * with and without owner-only permissions, the ordinary-file test and which failures it throws
 * instead of answering false, file length, and the home-folder child path. ScopedEnv sets or
 * unsets HOME and XDG_CONFIG_HOME within a single test to steer the lookup.
 */
#include "platform/FileSystem.h"

#include "support/OrdinaryUser.h"
#include "support/TempFolder.h"

#include <filesystem>
#include <gtest/gtest.h>

namespace fs = std::filesystem;
using testsupport::ScopedEnv;
using testsupport::TempFolder;

namespace {

TEST(CommonAppDataFolder, PrefersXdgConfigHomeAndCreatesIt) {
    TempFolder temp;
    // Two missing levels below an existing folder, so the call has to make both.
    ScopedEnv xdg("XDG_CONFIG_HOME", temp.file("config/nested"));
    EXPECT_EQ(platform::CommonAppDataFolder(), temp.file("config/nested"));
    EXPECT_TRUE(fs::is_directory(temp.file("config/nested")));
}

TEST(CommonAppDataFolder, EveryLevelItCreatesIsForItsUserAlone) {
    TempFolder temp;
    ScopedEnv xdg("XDG_CONFIG_HOME", temp.file("config/nested"));
    ASSERT_TRUE(platform::CommonAppDataFolder());
    // Each level it makes gets exactly owner read, write and search, with no group or other bits.
    for (const char* level : {"config", "config/nested"}) {
        SCOPED_TRACE(level);
        EXPECT_EQ(fs::status(temp.file(level)).permissions() & fs::perms::all,
                  fs::perms::owner_all);
    }
    EXPECT_EQ(fs::status(temp.path()).permissions() & fs::perms::all, fs::perms::owner_all)
        << "a level that was there is left as it was";
}

TEST(CommonAppDataFolder, FallsBackToHomeConfig) {
    TempFolder temp;
    // A relative XDG_CONFIG_HOME is passed over, and HOME/.config is used and made.
    ScopedEnv xdg("XDG_CONFIG_HOME", "relative/path");
    ScopedEnv home("HOME", temp.path());
    EXPECT_EQ(platform::CommonAppDataFolder(), temp.file(".config"));
    EXPECT_TRUE(fs::is_directory(temp.file(".config")));
}

TEST(CommonAppDataFolder, NothingWithoutAnAbsoluteFolder) {
    ScopedEnv xdg("XDG_CONFIG_HOME", std::nullopt);
    ScopedEnv home("HOME", "");
    // With no absolute folder from either variable, the result is nullopt rather than a relative
    // path.
    EXPECT_EQ(platform::CommonAppDataFolder(), std::nullopt);
}

TEST(FileSystem, CreateDirectoryMakesOneLevelOnly) {
    TempFolder temp;
    EXPECT_TRUE(platform::CreateDirectory(temp.file("one")));
    EXPECT_FALSE(platform::CreateDirectory(temp.file("one"))) << "exists already";
    // Parents are never made: a missing middle level fails and leaves no part of the path behind.
    EXPECT_FALSE(platform::CreateDirectory(temp.file("two/three")));
    EXPECT_FALSE(fs::exists(temp.file("two")));
}

TEST(FileSystem, OrdinaryFileExcludesFoldersAndHiddenFiles) {
    TempFolder temp;
    testsupport::WriteFile(temp.file("plain.ini"), "x");
    testsupport::WriteFile(temp.file(".hidden.ini"), "x");
    fs::create_directory(temp.file("folder.ini"));
    EXPECT_TRUE(platform::OrdinaryFileExists(temp.file("plain.ini")));
    // A leading dot marks a hidden file, which does not count even though it exists.
    EXPECT_FALSE(platform::OrdinaryFileExists(temp.file(".hidden.ini")));
    EXPECT_FALSE(platform::OrdinaryFileExists(temp.file("folder.ini")));
    EXPECT_FALSE(platform::OrdinaryFileExists(temp.file("missing.ini")));
}

TEST(FileSystem, CreatePrivateDirectoryMakesOneLevelForItsUserAlone) {
    TempFolder temp;
    EXPECT_TRUE(platform::CreatePrivateDirectory(temp.file("one")));
    EXPECT_EQ(fs::status(temp.file("one")).permissions() & fs::perms::all, fs::perms::owner_all);
    EXPECT_FALSE(platform::CreatePrivateDirectory(temp.file("one"))) << "exists already";
    EXPECT_FALSE(platform::CreatePrivateDirectory(temp.file("two/three")));
    EXPECT_FALSE(fs::exists(temp.file("two")));
}

TEST(FileSystem, OrdinaryFileTestThatCannotBeMadeThrows) {
    TempFolder temp;
    // Two links naming each other cannot be resolved, and a 300-byte name exceeds the usual
    // 255-byte name limit. Both are errors that throw rather than read as no file.
    fs::create_symlink(temp.file("loop-b.ini"), temp.file("loop-a.ini"));
    fs::create_symlink(temp.file("loop-a.ini"), temp.file("loop-b.ini"));
    EXPECT_THROW(platform::OrdinaryFileExists(temp.file("loop-a.ini")), fs::filesystem_error);
    EXPECT_THROW(platform::OrdinaryFileExists(temp.file(std::string(300, 'n') + ".ini")),
                 fs::filesystem_error);
    // A folder on the way that is a file, like a missing one, is simply no file.
    testsupport::WriteFile(temp.file("plain"), "x");
    EXPECT_FALSE(platform::OrdinaryFileExists(temp.file("plain/inner.ini")));
    EXPECT_FALSE(platform::OrdinaryFileExists(temp.file("missing/inner.ini")));
}

TEST(FileSystem, OrdinaryFileInAFolderThatMayNotBeSearchedThrows) {
    // Root may search any folder whatever its rights, so this runs as an ordinary user.
    RUN_AS_ORDINARY_USER();
    TempFolder temp;
    fs::create_directory(temp.file("closed"));
    testsupport::WriteFile(temp.file("closed/settings.ini"), "x");
    fs::permissions(temp.file("closed"), fs::perms::owner_read | fs::perms::owner_write);
    EXPECT_THROW(platform::OrdinaryFileExists(temp.file("closed/settings.ini")),
                 fs::filesystem_error);
    // Search rights are given back so the temporary folder can be removed.
    fs::permissions(temp.file("closed"), fs::perms::owner_all);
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
    // With HOME unset, the child is placed below the root folder.
    ScopedEnv home("HOME", std::nullopt);
    EXPECT_EQ(platform::HomeFolderChild("Velmora"), "/Velmora");
}

} // namespace

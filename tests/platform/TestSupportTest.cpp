// The test environment itself: private folders, and refused access really refused.
#include "support/OrdinaryUser.h"
#include "support/TempFolder.h"

#include <QApplication>
#include <QWidget>
#include <cerrno>
#include <cstdlib>
#include <fcntl.h>
#include <filesystem>
#include <gtest/gtest.h>
#include <unistd.h>

namespace fs = std::filesystem;

namespace {

// Checks that the folder holding TMPDIR has a name starting with "velmora-test-", and that HOME,
// XDG_CONFIG_HOME and XDG_RUNTIME_DIR all sit directly beside TMPDIR inside it.
TEST(TestEnvironment, EveryFolderATestMayWriteIsPrivate) {
    const std::string tmp = std::getenv("TMPDIR");
    const fs::path root = fs::path(tmp).parent_path();
    // rfind(prefix, 0) only looks for a match starting at position 0, so comparing the result with
    // 0 is a starts-with test.
    EXPECT_EQ(root.filename().string().rfind("velmora-test-", 0), 0u) << root;
    for (const char* name : {"HOME", "XDG_CONFIG_HOME", "XDG_RUNTIME_DIR"}) {
        SCOPED_TRACE(name);
        const fs::path folder = std::getenv(name);
        EXPECT_EQ(folder.parent_path(), root);
        // Masking with perms::all drops the set-uid, set-gid and sticky bits. Only the nine rwx
        // bits are compared, and owner_all means 0700.
        EXPECT_EQ(fs::status(folder).permissions() & fs::perms::all, fs::perms::owner_all);
    }
    const testsupport::TempFolder temp;
    // The trailing "/" stops a sibling folder whose name merely begins with TMPDIR's text from
    // passing as being inside it.
    EXPECT_EQ(temp.path().rfind(tmp + "/", 0), 0u) << temp.path();
}

// The test runs as a non-root user because root skips write-permission checks. Opening the file
// for writing must fail with EACCES, and its content must stay unchanged.
TEST(TestEnvironment, AnOrdinaryUserCannotWriteAReadOnlyFile) {
    RUN_AS_ORDINARY_USER();
    EXPECT_NE(geteuid(), 0u);
    const testsupport::TempFolder temp;
    const std::string file = temp.file("read-only");
    testsupport::WriteFile(file, "kept");
    fs::permissions(file, fs::perms::owner_read);
    EXPECT_EQ(open(file.c_str(), O_WRONLY), -1);
    // errno is read straight after the failed open, before any other call can overwrite it.
    EXPECT_EQ(errno, EACCES);
    EXPECT_EQ(testsupport::ReadFile(file), "kept");
}

} // namespace

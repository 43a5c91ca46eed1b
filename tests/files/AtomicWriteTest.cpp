/*
 * Checks files::WriteAtomically under each of its three kinds of temporary file. The target either
 * holds the complete new content or keeps its old content. No temporary file is left behind after
 * a success, a full disk, a throwing writer or a missing folder. Two more tests pin down how the
 * fixed and the fresh temporary names treat a file already lying at the temporary's name.
 */
#include "files/AtomicWrite.h"

#include "support/FileWrites.h"
#include "support/TempFolder.h"

#include <cerrno>
#include <filesystem>
#include <gtest/gtest.h>
#include <stdexcept>
#include <string>
#include <sys/stat.h>
#include <system_error>

namespace fs = std::filesystem;
using files::Temporary;
using testsupport::FolderEntries;
using testsupport::ReadFile;
using testsupport::TempFolder;
using testsupport::WriteFile;

namespace {

// Hands the text's bytes to the output unchanged, with no terminating zero, so the file holds
// exactly text.size() bytes.
void WriteText(const std::string& path, const std::string& text,
               files::AtomicWriteOptions options) {
    files::WriteAtomically(
        path,
        [&](files::FileOutput& output) {
            output.WriteAll({reinterpret_cast<const unsigned char*>(text.data()), text.size()});
        },
        options);
}

// Each test runs once per Temporary value, and the target lies in a folder owned by the fixture's
// TempFolder.
class AtomicWriteTest : public testing::TestWithParam<Temporary> {
protected:
    TempFolder temp;
    const std::string target = temp.file("out.dat");
};

TEST_P(AtomicWriteTest, WritesANewFileAndReplacesAnOldOneLeavingNothingElse) {
    WriteText(target, "first", {GetParam()});
    EXPECT_EQ(ReadFile(target), "first");
    // The old content is longer than the new one, so the check shows that a replacement leaves no
    // trailing bytes of the old file.
    WriteFile(target, "an older and longer content");
    WriteText(target, "second", {GetParam()});
    EXPECT_EQ(ReadFile(target), "second");
    EXPECT_EQ(FolderEntries(temp.path()), std::vector<std::string>{"out.dat"});
}

TEST_P(AtomicWriteTest, AFailedWriteLeavesTheOldFileAndNoTemporaryFile) {
    WriteFile(target, "old");
    {
        // The predicate accepts every path, so every write in this scope fails as if the disk were
        // full.
        const testsupport::ScopedFullDisk full([](const std::string&) { return true; });
        try {
            WriteText(target, "new", {GetParam()});
            ADD_FAILURE() << "the write went through";
        } catch (const std::system_error& error) {
            // The errno of the failed write comes back as the system_error's code.
            EXPECT_EQ(error.code().value(), ENOSPC);
        }
    }
    // An exception thrown by the writer itself comes out of WriteAtomically as the same type.
    EXPECT_THROW(files::WriteAtomically(
                     target, [](files::FileOutput&) { throw std::runtime_error("encoder failed"); },
                     {GetParam()}),
                 std::runtime_error);
    EXPECT_EQ(ReadFile(target), "old");
    EXPECT_EQ(FolderEntries(temp.path()), std::vector<std::string>{"out.dat"});
}

TEST_P(AtomicWriteTest, AFailedFirstWriteLeavesNoFileAtAll) {
    EXPECT_THROW(files::WriteAtomically(
                     target, [](files::FileOutput&) { throw std::runtime_error("encoder failed"); },
                     {GetParam()}),
                 std::runtime_error);
    EXPECT_TRUE(FolderEntries(temp.path()).empty());
}

TEST_P(AtomicWriteTest, AMissingFolderFailsAndCreatesNothing) {
    // The folder "missing" is never created, so the write must fail before any entry appears in
    // temp.
    const std::string inMissing = temp.file("missing") + "/out.dat";
    EXPECT_THROW(WriteText(inMissing, "x", {GetParam()}), std::system_error);
    EXPECT_TRUE(FolderEntries(temp.path()).empty());
}

TEST_P(AtomicWriteTest, TheNewFileTakesThePermissionsItIsGiven) {
    WriteFile(target, "old");
    fs::permissions(target, fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);
    struct stat old {};
    ASSERT_EQ(stat(target.c_str(), &old), 0);
    // The stat of the old file is passed along and the new file takes its mode: 0640 is owner read
    // and write plus group read, as set above.
    WriteText(target, "new", {GetParam(), &old});
    struct stat now {};
    ASSERT_EQ(stat(target.c_str(), &now), 0);
    // Masking with 07777 drops the file-type bits of st_mode and keeps only the permission and
    // special bits.
    EXPECT_EQ(now.st_mode & 07777, 0640u);
    EXPECT_EQ(ReadFile(target), "new");
}

INSTANTIATE_TEST_SUITE_P(EveryTemporary, AtomicWriteTest,
                         testing::Values(Temporary::FreshName, Temporary::FixedName,
                                         Temporary::Unnamed),
                         [](const testing::TestParamInfo<Temporary>& info) {
                             switch (info.param) {
                             case Temporary::FreshName:
                                 return "FreshName";
                             case Temporary::FixedName:
                                 return "FixedName";
                             case Temporary::Unnamed:
                                 return "Unnamed";
                             }
                             // Reached only for a value outside the three cases above.
                             return "";
                         });

// With FixedName, a .out.dat.tmp left from an earlier run is written over and leaves no entry of
// its own.
TEST(AtomicWrite, AFixedNameLeftByACrashIsWrittenOverAndGoes) {
    TempFolder temp;
    WriteFile(temp.file(".out.dat.tmp"), "left over");
    WriteText(temp.file("out.dat"), "new", {Temporary::FixedName});
    EXPECT_EQ(ReadFile(temp.file("out.dat")), "new");
    EXPECT_EQ(FolderEntries(temp.path()), std::vector<std::string>{"out.dat"});
}

// FreshName chooses a name not already in use, so a file already at .out.dat.tmp keeps its
// content.
TEST(AtomicWrite, AFreshNameStepsOverFilesAlreadyThere) {
    TempFolder temp;
    WriteFile(temp.file(".out.dat.tmp"), "someone else's");
    WriteText(temp.file("out.dat"), "new", {Temporary::FreshName});
    EXPECT_EQ(ReadFile(temp.file(".out.dat.tmp")), "someone else's");
    EXPECT_EQ(ReadFile(temp.file("out.dat")), "new");
}

} // namespace

/*
 * Tests Module2's INI routines against a sample file that is rewritten before every test. The
 * routines read keys, add or replace them, and delete keys, values or whole sections. Writes take
 * a lock whose file lives under strDataPath, so SetUp points strDataPath at a private temporary
 * folder and TearDown clears it. Edits are checked as exact file text. Names that are folders,
 * hidden or missing must raise one warning box and change nothing. Filesystem errors must reach
 * the caller as exceptions with no box. Read-only files must stay untouched, and a held lock must
 * make a write give up.
 */
#include "settings/Module2.h"

#include "settings/DataFolder.h"
#include "support/HeldLock.h"
#include "support/ModalDriver.h"
#include "support/OrdinaryUser.h"
#include "support/TempFolder.h"

#include <QApplication>
#include <QTimer>
#include <chrono>
#include <filesystem>
#include <functional>
#include <gtest/gtest.h>
#include <sys/stat.h>

namespace fs = std::filesystem;
using namespace std::string_literals;
using testsupport::ReadFile;
using testsupport::TempFolder;
using testsupport::WriteFile;

namespace {

// Makes `folder` the current folder for the life of the object.
class CurrentFolder {
public:
    // The previous folder is saved before switching, so the destructor can restore it. Later tests
    // then never run in a changed current folder, even if this test stops early.
    explicit CurrentFolder(const std::string& folder) : previous_(fs::current_path()) {
        fs::current_path(folder);
    }
    ~CurrentFolder() { fs::current_path(previous_); }

private:
    fs::path previous_;
};

class Module2Test : public testing::Test {
protected:
    void SetUp() override {
        // The trailing slash matches the "…/Velmora/" form that InitDataFolder produces.
        strDataPath = data_.path() + "/";
        WriteFile(ini_, kSample);
    }
    void TearDown() override { strDataPath.clear(); }

    // The sample has a comment line, a blank line ending [Options] and a second section. The edit
    // tests compare against exact text built from it.
    static constexpr const char* kSample =
        "; sample\n[Options]\nquality=75\nfolder=/data\n\n[Other]\nx=1\ny=2\n";
    TempFolder data_; // where the writes' lock lives
    TempFolder temp_;
    // Members initialise in declaration order, so temp_ already exists when ini_ names a file
    // inside it.
    const std::string ini_ = temp_.file("sample.ini");
};

TEST_F(Module2Test, AddToINIAddsTheSectionWithTheKey) {
    Module2::AddToINI(ini_, "New", "key", "value");
    // A new section goes at the end of the file, after a blank line.
    EXPECT_EQ(ReadFile(ini_),
              "; sample\n[Options]\nquality=75\nfolder=/data\n\n[Other]\nx=1\ny=2\n\n"
              "[New]\nkey=value\n");
    EXPECT_EQ(Module2::GetKeyVal(ini_, "New", "key"), "value");
}

TEST_F(Module2Test, AddToINIReplacesAValueAndAddsAKey) {
    Module2::AddToINI(ini_, "Options", "quality", "90");
    Module2::AddToINI(ini_, "Options", "added", "yes");
    // A replaced value keeps its line in place. A new key goes after the section's last key,
    // before the blank line that separates sections.
    EXPECT_EQ(ReadFile(ini_),
              "; sample\n[Options]\nquality=90\nfolder=/data\nadded=yes\n\n[Other]\nx=1\ny=2\n");
}

TEST_F(Module2Test, DeleteKeyRemovesTheKeysLine) {
    Module2::DeleteKey(ini_, "Options", "quality");
    EXPECT_EQ(ReadFile(ini_), "; sample\n[Options]\nfolder=/data\n\n[Other]\nx=1\ny=2\n");
    EXPECT_EQ(Module2::GetKeyVal(ini_, "Options", "quality"), "");
}

TEST_F(Module2Test, DeleteSectionRemovesTheSectionWithAllItsKeys) {
    Module2::DeleteSection(ini_, "Options");
    // The section header, its keys and the blank line after them are all removed. The comment line
    // above them stays.
    EXPECT_EQ(ReadFile(ini_), "; sample\n[Other]\nx=1\ny=2\n");
    EXPECT_EQ(Module2::GetKeyVal(ini_, "Options", "folder"), "");
}

TEST_F(Module2Test, DeleteKeyValueKeepsTheKeyWithAnEmptyValue) {
    Module2::DeleteKeyValue(ini_, "Other", "x");
    EXPECT_EQ(ReadFile(ini_),
              "; sample\n[Options]\nquality=75\nfolder=/data\n\n[Other]\nx=\ny=2\n");
    EXPECT_EQ(Module2::GetKeyVal(ini_, "Other", "x"), "");
}

// A 255-byte value "b…bc" loses its final "c", and a 400-byte value keeps only its first 254
// bytes. Surrounding quotes are stripped but inner blanks stay. The value stops at an embedded
// NUL, so "a\0b" reads as "a". A missing key, a missing section and an empty value all give "".
TEST_F(Module2Test, GetKeyValGivesAtMost254BytesUntrimmed) {
    const std::string v254(254, 'a');
    const std::string v255 = std::string(254, 'b') + "c";
    WriteFile(ini_, "[S]\nempty=\nv254=" + v254 + "\nv255=" + v255 +
                        "\nv400=" + std::string(400, 'd') + "\nquoted=\"  padded  \"\nnul=a\0b\n"s);
    const std::pair<const char*, std::string> cases[] = {
        {"v254", v254},
        {"v255", std::string(254, 'b')},
        {"v400", std::string(254, 'd')},
        {"empty", ""},
        {"missing", ""},
        {"quoted", "  padded  "},
        {"nul", "a"},
    };
    for (const auto& [key, expected] : cases) {
        SCOPED_TRACE(key);
        EXPECT_EQ(Module2::GetKeyVal(ini_, "S", key), expected);
    }
    EXPECT_EQ(Module2::GetKeyVal(ini_, "Missing", "v254"), "");
}

struct Routine {
    const char* name;
    std::function<void(const std::string&)> call;
};

// Each entry runs one routine on section "S", key "k". This lets the error-path tests treat all
// five routines the same way; the GetKeyVal entry also expects "".
const Routine kRoutines[] = {
    {"GetKeyVal",
     [](const std::string& file) { EXPECT_EQ(Module2::GetKeyVal(file, "S", "k"), ""); }},
    {"AddToINI", [](const std::string& file) { Module2::AddToINI(file, "S", "k", "new"); }},
    {"DeleteSection", [](const std::string& file) { Module2::DeleteSection(file, "S"); }},
    {"DeleteKey", [](const std::string& file) { Module2::DeleteKey(file, "S", "k"); }},
    {"DeleteKeyValue", [](const std::string& file) { Module2::DeleteKeyValue(file, "S", "k"); }},
};

void ExpectMissingFileMessage(const Routine& routine, const std::string& name) {
    // Set up before the call, because the box appears while the routine is still running.
    const auto shown = testsupport::AcceptNextMessageBox();
    routine.call(name);
    ASSERT_TRUE(shown->shown);
    EXPECT_EQ(shown->title.toStdString(), "INI file not found");
    // The text contains a "\r\n" break and names the routine, so each table entry's name must
    // match the name that routine reports.
    EXPECT_EQ(shown->text.toStdString(), "File not found: " + name +
                                             "\r\nPlease refer to code in function '" +
                                             routine.name + "'");
    EXPECT_EQ(shown->icon, QMessageBox::Warning);
    EXPECT_EQ(shown->buttonCount, 1);
}

// A directory, a dot-file and a missing file are all reported as not found. Afterwards the folder
// must stay empty, the hidden file unchanged and the missing file still absent, so AddToINI never
// creates a file.
TEST_F(Module2Test, AFolderAHiddenFileAndAMissingFileAreReportedAndLeftAlone) {
    const std::string folder = temp_.file("folder.ini");
    const std::string hidden = temp_.file(".hidden.ini");
    const std::string missing = temp_.file("missing.ini");
    fs::create_directory(folder);
    WriteFile(hidden, "[S]\nk=v\n");
    for (const Routine& routine : kRoutines) {
        SCOPED_TRACE(routine.name);
        for (const std::string& name : {folder, hidden, missing}) {
            SCOPED_TRACE(name);
            ExpectMissingFileMessage(routine, name);
        }
        EXPECT_TRUE(fs::is_directory(folder));
        EXPECT_TRUE(fs::is_empty(folder));
        EXPECT_EQ(ReadFile(hidden), "[S]\nk=v\n");
        EXPECT_FALSE(fs::exists(missing));
    }
}

// Only AddToINI (kRoutines[1]) is used. The names are relative to temp_, and the box must repeat
// each one unchanged: "./sub/../" parts, inner blanks, a trailing slash and the empty name.
TEST_F(Module2Test, TheMessageShowsTheNameExactlyAsPassed) {
    {
        const CurrentFolder inTemp(temp_.path());
        for (const std::string name :
             {"missing.ini", "./sub/../missing.ini", "with space .ini", "sample.ini/", ""}) {
            SCOPED_TRACE(name);
            ExpectMissingFileMessage(kRoutines[1], name);
        }
    }
    EXPECT_FALSE(fs::exists(temp_.file("missing.ini")));
    EXPECT_FALSE(fs::exists(temp_.file("with space .ini")));
}

TEST_F(Module2Test, ARelativeNameIsFoundInTheCurrentFolder) {
    const CurrentFolder inTemp(temp_.path());
    Module2::AddToINI("sample.ini", "Options", "quality", "50");
    // Section and key names match regardless of case: "options"/"QUALITY" finds the value written
    // under "Options"/"quality".
    EXPECT_EQ(Module2::GetKeyVal("sample.ini", "options", "QUALITY"), "50");
}

// Fails the test, and closes the box, if a message box shows while it lives.
class NoMessageBox {
public:
    NoMessageBox() {
        // guard_ is the timer's context object, so the timer is dropped if NoMessageBox is
        // destroyed first. Otherwise, after 2000 ms any modal widget counts as a failure and is
        // closed, letting the blocked call return.
        QTimer::singleShot(2000, &guard_, [] {
            if (QWidget* modal = QApplication::activeModalWidget()) {
                ADD_FAILURE() << "a message box showed";
                modal->close();
            }
        });
    }

private:
    QObject guard_;
};

// Unlike a not-found name, a filesystem error must escape from every routine as
// std::filesystem::filesystem_error, with no box shown.
void ExpectTestFailureReachesTheCaller(const std::string& name) {
    for (const Routine& routine : kRoutines) {
        SCOPED_TRACE(routine.name);
        const NoMessageBox noBox;
        EXPECT_THROW(routine.call(name), fs::filesystem_error);
    }
}

TEST_F(Module2Test, AFailedExistenceTestReachesTheCallerWithoutAMessage) {
    // Two symlinks pointing at each other make the existence check itself fail, instead of simply
    // reporting the file as absent. The 300-byte name likewise exceeds the 255-byte name limit.
    // The final listing shows that neither failure wrote anything.
    fs::create_symlink(temp_.file("loop-b.ini"), temp_.file("loop-a.ini"));
    fs::create_symlink(temp_.file("loop-a.ini"), temp_.file("loop-b.ini"));
    ExpectTestFailureReachesTheCaller(temp_.file("loop-a.ini"));
    ExpectTestFailureReachesTheCaller(temp_.file(std::string(300, 'n') + ".ini"));
    EXPECT_EQ(testsupport::FolderEntries(temp_.path()),
              (std::vector<std::string>{"loop-a.ini", "loop-b.ini", "sample.ini"}));
}

// Removing the folder's search (execute) bit makes the file inside it impossible to check. This
// only works for an ordinary user, because root ignores the bit. The rights are restored before
// reading back, so the contents can be compared and TempFolder can clean up.
TEST_F(Module2Test, AFileInAFolderThatMayNotBeSearchedReachesTheCallerAsAFailure) {
    RUN_AS_ORDINARY_USER();
    const std::string closed = temp_.file("closed");
    fs::create_directory(closed);
    WriteFile(closed + "/settings.ini", kSample);
    fs::permissions(closed, fs::perms::owner_read | fs::perms::owner_write);
    ExpectTestFailureReachesTheCaller(closed + "/settings.ini");
    fs::permissions(closed, fs::perms::owner_all);
    EXPECT_EQ(ReadFile(closed + "/settings.ini"), kSample);
}

// Every routine must return on a read-only file. The inode check catches a file replaced by
// writing a copy and renaming it over the original, which would change content despite the mode.
TEST_F(Module2Test, AReadOnlyFileIsLeftAsItIs) {
    RUN_AS_ORDINARY_USER();
    fs::permissions(ini_, fs::perms::owner_read);
    struct stat before {};
    ASSERT_EQ(stat(ini_.c_str(), &before), 0);
    for (const Routine& routine : kRoutines) {
        SCOPED_TRACE(routine.name);
        routine.call(ini_);
        struct stat after {};
        ASSERT_EQ(stat(ini_.c_str(), &after), 0);
        EXPECT_EQ(after.st_ino, before.st_ino) << "the file was replaced";
        EXPECT_EQ(ReadFile(ini_), kSample);
    }
    EXPECT_EQ(Module2::GetKeyVal(ini_, "Options", "quality"), "75");
}

// The lock at WriteLockPath is held as another running copy would hold it. AddToINI must wait,
// then give up without changing the file. The 1.5 s to 10 s window allows for timer slack while
// still catching an immediate return or an endless wait.
TEST_F(Module2Test, AWriteHeldUpByAnotherCopyGivesUpAfterAboutTwoSeconds) {
    const testsupport::HeldLock held(settings::WriteLockPath());
    const auto start = std::chrono::steady_clock::now();
    Module2::AddToINI(ini_, "Options", "quality", "90");
    const auto waited = std::chrono::steady_clock::now() - start;
    EXPECT_GE(waited, std::chrono::milliseconds(1500));
    EXPECT_LT(waited, std::chrono::seconds(10));
    EXPECT_EQ(ReadFile(ini_), kSample);
}

} // namespace

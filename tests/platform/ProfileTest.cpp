/*
 * Tests GetPrivateProfileString and WritePrivateProfileString on real INI files in temporary
 * folders. A read takes a section, key, default and buffer size and returns at most one byte less
 * than the buffer, falling back to the default. A write sets one key, removes one key everywhere
 * in its section, or removes a whole section. It replaces the file through a temporary sibling
 * named after it with a leading dot and a .tmp suffix, and waits for the lock file named in
 * WriteLock no later than its deadline. Write and Get supply the lock and buffer, so the tests can
 * state the parsing rules, the lines a write keeps, line ends and the byte-order mark, refused
 * text, failures part way, several writers at once and memory use on a large file.
 */
#include "platform/Profile.h"

#include "support/HeldLock.h"
#include "support/OrdinaryUser.h"
#include "support/TempFolder.h"

#include <algorithm>
#include <chrono>
#include <csignal>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <random>
#include <set>
#include <sys/file.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace fs = std::filesystem;
using namespace std::string_literals;
using platform::GetPrivateProfileString;
using testsupport::ReadFile;
using testsupport::TempFolder;
using testsupport::WriteFile;

namespace {

using namespace std::chrono_literals;

// The buffer for Get, so values longer than 255 bytes come back cut.
constexpr std::size_t kBuffer = 256;

// The writers' lock, in a folder of its own so that the folders the tests look at hold only
// what the writes leave there.
std::string LockFile() {
    // A function-local static, so every test in the process shares one lock file, made on first
    // use; the waiting test holds this same file.
    static const TempFolder folder;
    return folder.file("ini.lock");
}

bool Write(std::string_view section, std::optional<std::string_view> key,
           std::optional<std::string_view> value, const std::string& file,
           std::chrono::steady_clock::duration wait = 60s) {
    // The deadline is counted from now. The 60-second default keeps ordinary writes from giving up
    // while other writers hold the lock, and the waiting test passes a short one.
    return platform::WritePrivateProfileString(
        section, key, value, file,
        platform::WriteLock{LockFile(), std::chrono::steady_clock::now() + wait});
}

std::string Get(const std::string& file, std::string_view section, std::string_view key,
                std::string_view defaultValue = "<default>") {
    return GetPrivateProfileString(section, key, defaultValue, kBuffer, file);
}

// The names left in a folder, used to show that a write leaves no temporary or lock file behind.
std::set<std::string> Names(const std::string& folder) {
    std::set<std::string> names;
    for (const auto& entry : fs::directory_iterator(folder)) {
        names.insert(entry.path().filename().string());
    }
    return names;
}

const std::string kSample = "top=before any section\n"
                            "[Options]\n"
                            "plain=one\n"
                            "  spaced   =  \t two words \t \n"
                            "quoted=\"  padded  \"\n"
                            "single=\"\n"
                            "mixed=\"a'\n"
                            "; comment=hidden\n"
                            "  ;indented=hidden too\n"
                            "empty=\n"
                            "Dup=first\n"
                            "dup=second\n"
                            "noequals\n"
                            "a=b=c\n"
                            "[ Other ] trailing\n"
                            "key=other\n"
                            "[options]\n"
                            "late=in a second section of the same name\n"
                            "plain=ignored\n";

TEST(Profile, ReadRules) {
    TempFolder temp;
    const std::string file = temp.file("sample.ini");
    WriteFile(file, kSample);
    const struct {
        const char* section;
        const char* key;
        const char* expected;
    } cases[] = {
        {"Options", "plain", "one"},
        {"OPTIONS", "PLAIN", "one"},
        {" Options\t", "  plain ", "one"},
        {"Options", "spaced", "two words"},
        {"Options", "quoted", "  padded  "},
        {"Options", "single", "\""},
        {"Options", "mixed", "\"a'"},
        {"Options", "; comment", "<default>"},
        {"Options", "comment", "<default>"},
        {"Options", ";indented", "<default>"},
        {"Options", "empty", ""},
        {"Options", "dup", "first"},
        {"Options", "noequals", "<default>"},
        {"Options", "a", "b=c"},
        {"Other", "key", "other"},
        {"Options", "late", "<default>"},
        {"Options", "top", "<default>"},
        {"", "top", "<default>"},
        {"Missing", "plain", "<default>"},
        {"Options", "missing", "<default>"},
    };
    // Names match without case and with outer blanks trimmed. Blanks around a value are dropped
    // unless a pair of double quotes encloses it; the quotes are then removed and the inner blanks
    // kept, while a lone or unpaired quote stays as text. Comment lines, lines without an equals
    // sign and keys before any section give the default, even when asked for with an empty section
    // name. Of two keys differing in case the first wins, everything after the first equals sign
    // is the value, and a second section of the same name is not read.
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.section) + " / " + c.key);
        EXPECT_EQ(Get(file, c.section, c.key), c.expected);
    }
}

TEST(Profile, DefaultWhenFileIsMissingOrNotAFile) {
    TempFolder temp;
    fs::create_directory(temp.file("folder.ini"));
    EXPECT_EQ(Get(temp.file("missing.ini"), "S", "k"), "<default>");
    EXPECT_EQ(Get(temp.file("folder.ini"), "S", "k"), "<default>");
    EXPECT_EQ(Get(temp.file("missing/inside.ini"), "S", "k"), "<default>");
    EXPECT_EQ(Get("", "S", "k"), "<default>");
    EXPECT_EQ(Get(temp.file("missing.ini"), "S", "k", ""), "");
    // A pipe at the name neither holds the read nor takes a write.
    ASSERT_EQ(mkfifo(temp.file("pipe.ini").c_str(), 0600), 0);
    // Opening a pipe to read can wait until a writer appears. The read must return the default
    // instead, and the write must fail and leave the pipe in place rather than put a file there.
    EXPECT_EQ(Get(temp.file("pipe.ini"), "S", "k"), "<default>");
    EXPECT_FALSE(Write("S", "k", "v", temp.file("pipe.ini")));
    EXPECT_EQ(fs::status(temp.file("pipe.ini")).type(), fs::file_type::fifo);
}

TEST(Profile, AtMostOneByteLessThanTheBuffer) {
    TempFolder temp;
    const std::string file = temp.file("cut.ini");
    WriteFile(file, "[S]\nk=0123456789\n");
    // Size 10 gives nine bytes, 012345678, and sizes 0 and 1 both give an empty string. A default
    // taken for a missing key is cut the same way.
    const std::pair<std::size_t, std::string> cases[] = {
        {0, ""}, {1, ""}, {2, "0"}, {10, "012345678"}, {11, "0123456789"}, {100, "0123456789"}};
    for (const auto& [size, expected] : cases) {
        SCOPED_TRACE(size);
        EXPECT_EQ(GetPrivateProfileString("S", "k", "x", size, file), expected);
        EXPECT_EQ(GetPrivateProfileString("S", "missing", "abcdefghijkl", size, file),
                  std::string("abcdefghijkl").substr(0, size == 0 ? 0 : size - 1));
    }
}

TEST(Profile, CreatesAMissingFileButNoFolder) {
    TempFolder temp;
    EXPECT_TRUE(Write("Options", "quality", "75", temp.file("new.ini")));
    // A new file holds only the section header and the key, each ended with LF.
    EXPECT_EQ(ReadFile(temp.file("new.ini")), "[Options]\nquality=75\n");

    // The folder is not created, and the failed write leaves no temporary file beside new.ini.
    EXPECT_FALSE(Write("S", "k", "v", temp.file("missing/new.ini")));
    EXPECT_FALSE(fs::exists(temp.file("missing")));
    EXPECT_EQ(Names(temp.path()), std::set<std::string>{"new.ini"});
}

TEST(Profile, WriteKeepsEveryOtherLine) {
    TempFolder temp;
    const std::string file = temp.file("keep.ini");
    const std::string before = "; settings\n"
                               "loose=line\n"
                               "[First]\n"
                               "  a = 1   \n"
                               "garbage line\n"
                               "; last comment\n"
                               "\n"
                               "\n"
                               "[Second]\n"
                               "b=2";
    WriteFile(file, before);

    // first and A match [First] and a. The text up to and including the equals sign and its blanks
    // is kept and what follows is replaced by the bare value, so '  a = 1   ' becomes '  a = 10'.
    ASSERT_TRUE(Write("first", "A", "10", file));
    EXPECT_EQ(ReadFile(file), "; settings\n"
                              "loose=line\n"
                              "[First]\n"
                              "  a = 10\n"
                              "garbage line\n"
                              "; last comment\n"
                              "\n"
                              "\n"
                              "[Second]\n"
                              "b=2");

    // c lands after the section's last non-blank line, here a comment, ahead of the blank lines.
    // The last section gets a line end before d, and a new section goes at the end after a blank
    // line.
    ASSERT_TRUE(Write("First", "c", "3", file));
    ASSERT_TRUE(Write("Second", "d", "4", file));
    ASSERT_TRUE(Write("Third", "e", "5", file));
    EXPECT_EQ(ReadFile(file), "; settings\n"
                              "loose=line\n"
                              "[First]\n"
                              "  a = 10\n"
                              "garbage line\n"
                              "; last comment\n"
                              "c=3\n"
                              "\n"
                              "\n"
                              "[Second]\n"
                              "b=2\n"
                              "d=4\n"
                              "\n"
                              "[Third]\n"
                              "e=5\n");
    EXPECT_EQ(Get(file, "first", "a"), "10");
    EXPECT_EQ(Get(file, "first", "c"), "3");
    EXPECT_EQ(Get(file, "second", "d"), "4");
    EXPECT_EQ(Get(file, "third", "e"), "5");
}

TEST(Profile, NamesMatchWithoutRegardToCaseAndKeepTheirSpelling) {
    TempFolder temp;
    const std::string file = temp.file("case.ini");
    WriteFile(file, "[Options]\nTxtOutputFolder=/old\n");
    // Only the value changes; the header and the key keep the file's spelling.
    ASSERT_TRUE(Write(" OPTIONS ", "txtoutputfolder ", "/new", file));
    EXPECT_EQ(ReadFile(file), "[Options]\nTxtOutputFolder=/new\n");
}

TEST(Profile, CrLfLineEndsAreKept) {
    TempFolder temp;
    const std::string file = temp.file("crlf.ini");
    WriteFile(file, "[A]\r\nx=1\r\ny = \"two\" \r\n\r\n[B]\r\nz=3\r\n");
    EXPECT_EQ(Get(file, "A", "x"), "1");
    EXPECT_EQ(Get(file, "A", "y"), "two");
    EXPECT_EQ(Get(file, "B", "z"), "3");
    ASSERT_TRUE(Write("A", "x", "10", file));
    ASSERT_TRUE(Write("A", "w", "4", file));
    ASSERT_TRUE(Write("C", "v", "5", file));
    // Added lines and the new section use CR LF like the rest of the file, and the quoted y line
    // is left untouched.
    EXPECT_EQ(ReadFile(file),
              "[A]\r\nx=10\r\ny = \"two\" \r\nw=4\r\n\r\n[B]\r\nz=3\r\n\r\n[C]\r\nv=5\r\n");
}

TEST(Profile, ValuesReadBackAsWritten) {
    TempFolder temp;
    const std::string file = temp.file("values.ini");
    // A value with blanks at either end, or with a quote at each end, is written inside quotes so
    // the read gives back the same bytes. A lone quote, inner quotes and = ; [ ] are written as
    // they are. The 5000-byte value is read with a 6000-byte buffer, since kBuffer would cut it.
    const std::pair<std::string, std::string> cases[] = {
        {"plain", "plain"},
        {" leading", "\" leading\""},
        {"trailing\t", "\"trailing\t\""},
        {"\"quoted\"", "\"\"quoted\"\""},
        {"\"", "\""},
        {"in \"the\" middle", "in \"the\" middle"},
        {"a=b;c[d]", "a=b;c[d]"},
        {"", ""},
        {std::string(5000, 'x'), std::string(5000, 'x')},
    };
    for (const auto& [value, written] : cases) {
        SCOPED_TRACE(value.substr(0, 20));
        ASSERT_TRUE(Write("S", "k", value, file));
        EXPECT_EQ(ReadFile(file), "[S]\nk=" + written + "\n");
        EXPECT_EQ(GetPrivateProfileString("S", "k", "<default>", 6000, file), value);
    }
}

TEST(Profile, EmptyValueKeepsTheKeyWithNothingAfterTheEqualsSign) {
    TempFolder temp;
    const std::string file = temp.file("empty.ini");
    WriteFile(file, "[S]\nk = old value\nother=1\n");
    ASSERT_TRUE(Write("S", "k", "", file));
    // 'k =' keeps its spacing up to the equals sign; the blank after it went with the old value.
    EXPECT_EQ(ReadFile(file), "[S]\nk =\nother=1\n");
    EXPECT_EQ(Get(file, "S", "k"), "");
}

TEST(Profile, KeysBeforeAnySectionAndLaterDuplicatesAreLeftAlone) {
    TempFolder temp;
    const std::string file = temp.file("dup.ini");
    WriteFile(file, "k=top\n[S]\nk=first\nK=second\n[s]\nk=third\nnew=x\n");
    // Only the first k in the first [S] changes. K=second, the key before any section and the
    // later [s] stay as they were, and the new key goes to the first [S].
    ASSERT_TRUE(Write("S", "k", "1", file));
    ASSERT_TRUE(Write("S", "new", "2", file));
    EXPECT_EQ(ReadFile(file), "k=top\n[S]\nk=1\nK=second\nnew=2\n[s]\nk=third\nnew=x\n");
}

TEST(Profile, NoValueRemovesTheKeyEverywhereInItsSection) {
    TempFolder temp;
    const std::string file = temp.file("key.ini");
    const std::string before = "k=top\n[S]\nk=first\nkeep=1\n ; k=comment\nK = second\n"
                               "[T]\nk=other\n[s]\nk=third";
    WriteFile(file, before);
    // Every k in every section named S, whatever the case, is removed, the later [s] included. The
    // key before any section, the commented line and [T] stay.
    ASSERT_TRUE(Write("S", "k", std::nullopt, file));
    EXPECT_EQ(ReadFile(file), "k=top\n[S]\nkeep=1\n ; k=comment\n[T]\nk=other\n[s]\n");
    EXPECT_EQ(Get(file, "S", "k"), "<default>");
    EXPECT_EQ(Get(file, "T", "k"), "other");

    const std::string after = ReadFile(file);
    // Removing a key or section that is not there returns true and leaves every byte as it was.
    ASSERT_TRUE(Write("S", "missing", std::nullopt, file));
    ASSERT_TRUE(Write("Missing", "k", std::nullopt, file));
    EXPECT_EQ(ReadFile(file), after);
}

TEST(Profile, NoKeyRemovesTheSectionWithAllItsLines) {
    TempFolder temp;
    const std::string file = temp.file("section.ini");
    WriteFile(file, "; head\n[A]\na=1\n\n[Gone]\nx=1\n; note\ny=2\n\n[B]\nb=1\n[gone]\nz=3\n");
    // Every section named gone in any case is removed, with its header, comments and trailing
    // blank line. The blank line after a=1 belongs to [A] and stays.
    ASSERT_TRUE(Write("GONE", std::nullopt, std::nullopt, file));
    EXPECT_EQ(ReadFile(file), "; head\n[A]\na=1\n\n[B]\nb=1\n");
    EXPECT_EQ(Get(file, "Gone", "x"), "<default>");
    EXPECT_EQ(Get(file, "Gone", "z"), "<default>");
    EXPECT_EQ(Get(file, "B", "b"), "1");

    ASSERT_TRUE(Write("Missing", std::nullopt, std::nullopt, file));
    EXPECT_EQ(ReadFile(file), "; head\n[A]\na=1\n\n[B]\nb=1\n");
}

TEST(Profile, RemovalFromAMissingFileCreatesNothing) {
    TempFolder temp;
    // Both removals succeed, yet neither the file nor a temporary file is made.
    EXPECT_TRUE(Write("S", std::nullopt, std::nullopt, temp.file("a.ini")));
    EXPECT_TRUE(Write("S", "k", std::nullopt, temp.file("a.ini")));
    EXPECT_TRUE(Names(temp.path()).empty());
}

TEST(Profile, TextThatCannotBeHeldIsRefusedAndTheFileKept) {
    TempFolder temp;
    const std::string file = temp.file("refuse.ini");
    WriteFile(file, "[S]\nk=v\n");
    const struct {
        std::string section, key, value;
    } cases[] = {
        {"S", "k", "two\nlines"}, {"S", "k", "cr\r"},   {"S", "k", "nul\0byte"s},
        {"S\n[T]", "k", "v"},     {"S", "k\nx", "v"},   {"S", "a=b", "v"},
        {"S", "[T]", "v"},        {"S", " ;note", "v"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::PrintToString(c.section + "|" + c.key + "|" + c.value));
        // Each write fails, the file keeps its bytes and no temporary file is left. The refused
        // texts hold a line end or NUL anywhere, an equals sign in a key, or a key that begins
        // with [ or ; after blanks.
        EXPECT_FALSE(Write(c.section, c.key, c.value, file));
        EXPECT_EQ(ReadFile(file), "[S]\nk=v\n");
    }
    EXPECT_EQ(Names(temp.path()), std::set<std::string>{"refuse.ini"});
}

TEST(Profile, ATemporaryFileThatCannotBeMadeLeavesTheOldFileWhole) {
    TempFolder temp;
    const std::string file = temp.file("settings.ini");
    WriteFile(file, "[S]\nk=old\n");
    // A folder where the temporary file would go: creating it fails, even for root.
    fs::create_directory(temp.file(".settings.ini.tmp"));
    EXPECT_FALSE(Write("S", "k", "new", file));
    EXPECT_EQ(ReadFile(file), "[S]\nk=old\n");
    // The folder in the way is left as it was, still empty.
    EXPECT_EQ(Names(temp.path()), (std::set<std::string>{"settings.ini", ".settings.ini.tmp"}));
    EXPECT_TRUE(fs::is_empty(temp.file(".settings.ini.tmp")));
}

TEST(Profile, AFileThatCannotBeReplacedIsLeftAsItWas) {
    TempFolder temp;
    // A folder standing at the file's name: nothing can be renamed over it.
    fs::create_directory(temp.file("folder.ini"));
    EXPECT_FALSE(Write("S", "k", "v", temp.file("folder.ini")));
    EXPECT_TRUE(fs::is_directory(temp.file("folder.ini")));
    // A file standing where the folder should be.
    WriteFile(temp.file("plain"), "[S]\nk=old\n");
    EXPECT_FALSE(Write("S", "k", "v", temp.file("plain/inner.ini")));
    EXPECT_EQ(ReadFile(temp.file("plain")), "[S]\nk=old\n");
    EXPECT_EQ(Names(temp.path()), (std::set<std::string>{"folder.ini", "plain"}));
}

// Lowers the largest file this process may write, so that a write fails part way through as
// on a full disk (root is not exempt).
class FileSizeLimit {
public:
    // SIGXFSZ is ignored first, so crossing the limit makes a write fail with an error instead of
    // ending the process. The destructor restores the old limit and handler, so the lower limit
    // lasts only for the object's scope.
    explicit FileSizeLimit(rlim_t bytes) {
        previousHandler_ = std::signal(SIGXFSZ, SIG_IGN);
        getrlimit(RLIMIT_FSIZE, &previous_);
        rlimit lowered = previous_;
        // Only the soft limit is lowered, so restoring it needs no privilege.
        lowered.rlim_cur = bytes;
        setrlimit(RLIMIT_FSIZE, &lowered);
    }
    ~FileSizeLimit() {
        setrlimit(RLIMIT_FSIZE, &previous_);
        std::signal(SIGXFSZ, previousHandler_);
    }

private:
    rlimit previous_{};
    void (*previousHandler_)(int) = nullptr;
};

TEST(Profile, AWriteThatRunsOutOfSpaceLeavesTheOldFileWhole) {
    TempFolder temp;
    const std::string file = temp.file("full.ini");
    const std::string before = "[S]\nk=old\n" + std::string(3000, ';') + "\n";
    WriteFile(file, before);
    {
        FileSizeLimit limit(4096);
        // The 8000-byte value makes the temporary file outgrow 4096 bytes, so the write fails. The
        // next result, about 3011 bytes, fits and succeeds under the same limit.
        EXPECT_FALSE(Write("S", "big", std::string(8000, 'x'), file));
        EXPECT_TRUE(Write("S", "k", "new", file)) << "a write that fits";
    }
    // The failed write changed nothing and left no temporary file.
    EXPECT_EQ(ReadFile(file), "[S]\nk=new\n" + std::string(3000, ';') + "\n");
    EXPECT_EQ(Names(temp.path()), std::set<std::string>{"full.ini"});
}

TEST(Profile, ATemporaryFileLeftByACrashIsReplaced) {
    TempFolder temp;
    const std::string file = temp.file("crash.ini");
    WriteFile(file, "[S]\nk=old\n");
    WriteFile(temp.file(".crash.ini.tmp"), "[S]\nk=half");
    // A stale temporary file does not block the write, and afterwards it is gone.
    ASSERT_TRUE(Write("S", "k", "new", file));
    EXPECT_EQ(ReadFile(file), "[S]\nk=new\n");
    EXPECT_EQ(Names(temp.path()), std::set<std::string>{"crash.ini"});
}

TEST(Profile, AWriteKeepsTheFilesPermissionsAndLink) {
    TempFolder temp;
    const std::string file = temp.file("real.ini");
    WriteFile(file, "[S]\nk=old\n");
    fs::permissions(file, fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);
    fs::create_symlink(file, temp.file("link.ini"));
    // Writing through a link changes the file it points to, keeps the link a link and keeps the
    // file's rw-r----- rights.
    ASSERT_TRUE(Write("S", "k", "new", temp.file("link.ini")));
    EXPECT_TRUE(fs::is_symlink(temp.file("link.ini")));
    EXPECT_EQ(ReadFile(file), "[S]\nk=new\n");
    EXPECT_EQ(fs::status(file).permissions() & fs::perms::all,
              fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);
}

TEST(Profile, WritesFromSeveralWritersAtOnceAreAllKept) {
    TempFolder temp;
    const std::string file = temp.file("shared.ini");
    // Six threads write 15 keys each, spread over three sections. The shared lock serializes each
    // read, edit and replace; without it, one writer's replace could drop a key another had just
    // written. All 90 keys must be found afterwards.
    constexpr int kWriters = 6;
    constexpr int kKeys = 15;
    std::vector<std::thread> writers;
    for (int w = 0; w < kWriters; ++w) {
        // file is taken by reference, which holds because every thread is joined before the test
        // returns; w is taken by value, as the loop moves on.
        writers.emplace_back([&file, w] {
            for (int k = 0; k < kKeys; ++k) {
                const std::string key = "w" + std::to_string(w) + "k" + std::to_string(k);
                EXPECT_TRUE(Write("S" + std::to_string(k % 3), key, key, file));
            }
        });
    }
    for (std::thread& writer : writers) {
        writer.join();
    }
    for (int w = 0; w < kWriters; ++w) {
        for (int k = 0; k < kKeys; ++k) {
            const std::string key = "w" + std::to_string(w) + "k" + std::to_string(k);
            EXPECT_EQ(Get(file, "S" + std::to_string(k % 3), key), key);
        }
    }
    EXPECT_EQ(Names(temp.path()), std::set<std::string>{"shared.ini"});
}

TEST(Profile, GarbageIsReadAndKeptWithoutHarm) {
    TempFolder temp;
    const std::string file = temp.file("garbage.ini");
    // A fixed seed gives the same garbage on every run, so a failure repeats.
    std::mt19937 random(20240601);
    std::uniform_int_distribution<int> byte(0, 255);
    for (int round = 0; round < 20; ++round) {
        SCOPED_TRACE(round);
        std::string garbage;
        // Round 0 is an empty file; the others hold 1 to 20000 bytes.
        const int length = round == 0 ? 0 : 1 + static_cast<int>(random() % 20000);
        for (int i = 0; i < length; ++i) {
            // Plenty of the characters that carry meaning, and every other byte too.
            const char specials[] = "[]=;\"\r\n \t\0";
            // About a third of the bytes come from the specials. sizeof less one leaves out the
            // array's terminator, so the ten choices still include the explicit NUL.
            garbage += random() % 3 == 0 ? specials[random() % (sizeof specials - 1)]
                                         : static_cast<char>(byte(random));
        }
        WriteFile(file, garbage);
        for (const char* section : {"", "[", "]", "Velmora", "\0"}) {
            // The results are ignored; the reads only have to finish.
            Get(file, section, "");
            Get(file, section, "=");
        }
        ASSERT_TRUE(Write("Velmora Test", "key", "value", file));
        const std::string after = ReadFile(file);
        // The write keeps every garbage byte at the start of the file.
        EXPECT_EQ(after.substr(0, garbage.size()), garbage);
        EXPECT_EQ(Get(file, "Velmora Test", "key"), "value");
        ASSERT_TRUE(Write("Velmora Test", std::nullopt, std::nullopt, file));
        EXPECT_EQ(Get(file, "Velmora Test", "key"), "<default>");
    }
}

TEST(Profile, BinaryBytesLongLinesAndNoSections) {
    TempFolder temp;
    const std::string file = temp.file("binary.ini");
    const std::string longLine(2'000'000, 'y');
    // The s suffix keeps the NUL bytes inside the section name and value, where a plain literal
    // would end.
    WriteFile(file, "no section here\nk=v\n" + longLine + "\n[B\0in]\nn=a\0b\xff\n"s +
                        "[Long]\nv=" + longLine);
    EXPECT_EQ(Get(file, "", "k"), "<default>");
    // Section names and values may hold NUL and high bytes and come back whole.
    EXPECT_EQ(Get(file, "B\0in"s, "n"), "a\0b\xff"s);
    // A 100-byte buffer gives the first 99 bytes of the two-million-byte line.
    EXPECT_EQ(GetPrivateProfileString("Long", "v", "", 100, file), longLine.substr(0, 99));
    ASSERT_TRUE(Write("Long", "w", "1", file));
    // The file ended without a line end, so one is added before w=1.
    EXPECT_EQ(ReadFile(file), "no section here\nk=v\n" + longLine + "\n[B\0in]\nn=a\0b\xff\n"s +
                                  "[Long]\nv=" + longLine + "\nw=1\n");
}

TEST(Profile, AByteOrderMarkAndEveryKindOfLineEndAreRead) {
    TempFolder temp;
    const std::string file = temp.file("ends.ini");
    // LF, CR LF, lone CR, a mix and a leading byte-order mark must all read alike, and c under [T]
    // must not be found under [S].
    const std::pair<const char*, std::string> cases[] = {
        {"LF", "[S]\na=1\nb=2\n[T]\nc=3\n"},
        {"CR LF", "[S]\r\na=1\r\nb=2\r\n[T]\r\nc=3\r\n"},
        {"CR", "[S]\ra=1\rb=2\r[T]\rc=3\r"},
        {"mixed", "[S]\ra=1\r\nb=2\n[T]\r\rc=3"},
        {"byte-order mark", "\xEF\xBB\xBF[S]\na=1\nb=2\n[T]\nc=3\n"},
        {"byte-order mark and CR", "\xEF\xBB\xBF[S]\ra=1\rb=2\r[T]\rc=3\r"},
    };
    for (const auto& [name, content] : cases) {
        SCOPED_TRACE(name);
        WriteFile(file, content);
        EXPECT_EQ(Get(file, "S", "a"), "1");
        EXPECT_EQ(Get(file, "S", "b"), "2");
        EXPECT_EQ(Get(file, "T", "c"), "3");
        EXPECT_EQ(Get(file, "S", "c"), "<default>");
    }
}

TEST(Profile, WritesKeepTheByteOrderMarkAndTheFilesLineEnds) {
    TempFolder temp;
    const std::string file = temp.file("ends.ini");
    // A write keeps the file's mark and line-end style, and a file without a final line end gets
    // one. A file holding only the mark gets [S] directly after it, with LF. Each new section
    // follows a blank line.
    const std::pair<std::string, std::string> cases[] = {
        {"[S]\ra=1\rb=2\r[T]\rc=3\r", "[S]\ra=1\rb=20\rn=9\r[T]\rc=3\r\r[U]\ru=1\r"},
        {"\xEF\xBB\xBF[S]\na=1\nb=2\n[T]\nc=3\n",
         "\xEF\xBB\xBF[S]\na=1\nb=20\nn=9\n[T]\nc=3\n\n[U]\nu=1\n"},
        {"[S]\r\na=1\r\nb=2\r\n[T]\r\nc=3",
         "[S]\r\na=1\r\nb=20\r\nn=9\r\n[T]\r\nc=3\r\n\r\n[U]\r\nu=1\r\n"},
        {"\xEF\xBB\xBF", "\xEF\xBB\xBF[S]\nb=20\nn=9\n\n[U]\nu=1\n"},
    };
    for (const auto& [before, after] : cases) {
        SCOPED_TRACE(testing::PrintToString(before));
        WriteFile(file, before);
        ASSERT_TRUE(Write("S", "b", "20", file));
        ASSERT_TRUE(Write("s", "n", "9", file));
        ASSERT_TRUE(Write("U", "u", "1", file));
        EXPECT_EQ(ReadFile(file), after);
    }
}

TEST(Profile, AFileItsUserMayNotWriteIsLeftAsItIs) {
    // Root may write any file, so the refusal can only be seen as an ordinary user.
    RUN_AS_ORDINARY_USER();
    TempFolder temp;
    const std::string file = temp.file("read-only.ini");
    const std::string content = "; kept\n[S]\nk=old\n";
    WriteFile(file, content);
    fs::permissions(file, fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read);
    fs::create_symlink(file, temp.file("link.ini"));
    // The folder is writable, so a rename over the read-only file would succeed. The inode taken
    // here shows the file was not replaced, so the write has to check the file's own rights.
    struct stat before {};
    ASSERT_EQ(stat(file.c_str(), &before), 0);
    const struct {
        const char* what;
        std::string name;
        std::optional<std::string_view> key;
        std::optional<std::string_view> value;
    } cases[] = {
        {"a new value", file, "k", "new"},
        {"the same value", file, "k", "old"},
        {"a new key", file, "added", "1"},
        {"a new section", file, "k", "1"},
        {"a removed key", file, "k", std::nullopt},
        {"a removed section", file, std::nullopt, std::nullopt},
        {"through a link", temp.file("link.ini"), "k", "new"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // The new-section case writes to section New; every other case writes to S.
        EXPECT_FALSE(
            Write(std::string(c.what) == "a new section" ? "New" : "S", c.key, c.value, c.name));
        struct stat after {};
        ASSERT_EQ(stat(file.c_str(), &after), 0);
        EXPECT_EQ(after.st_ino, before.st_ino) << "the file was replaced";
        EXPECT_EQ(after.st_mode, before.st_mode);
        EXPECT_EQ(ReadFile(file), content);
        EXPECT_EQ(Names(temp.path()), (std::set<std::string>{"read-only.ini", "link.ini"}));
    }
}

TEST(Profile, AWriteWaitsForAnotherWriterABoundedTimeAndThenFails) {
    TempFolder temp;
    const std::string file = temp.file("held.ini");
    WriteFile(file, "[S]\nk=old\n");
    {
        // HeldLock holds the shared lock file for this block, so the write below has to wait.
        const testsupport::HeldLock held(LockFile());
        const auto start = std::chrono::steady_clock::now();
        EXPECT_FALSE(Write("S", "k", "new", file, 300ms));
        const auto waited = std::chrono::steady_clock::now() - start;
        // The bounds leave room for timer slack around the 300 ms deadline.
        EXPECT_GE(waited, 250ms) << "it gave up without waiting";
        EXPECT_LT(waited, 10s) << "it waited on past its deadline";
        EXPECT_EQ(ReadFile(file), "[S]\nk=old\n");
        EXPECT_EQ(Names(temp.path()), std::set<std::string>{"held.ini"});
    }
    // A deadline of zero is already reached, yet a free lock is still taken, so the write gets one
    // try.
    EXPECT_TRUE(Write("S", "k", "new", file, 0s)) << "the lock is free again";
    EXPECT_EQ(ReadFile(file), "[S]\nk=new\n");
}

TEST(Profile, TheLockIsAFileOfItsOwnNotTheFolder) {
    TempFolder temp;
    const std::string file = temp.file("folder.ini");
    // Anyone who may read a folder may lock it; that must not hold a write up.
    const int folder = open(temp.path().c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    ASSERT_GE(folder, 0);
    ASSERT_EQ(flock(folder, LOCK_EX), 0);
    EXPECT_TRUE(Write("S", "k", "v", file, 0s));
    close(folder);
    // The lock file is made with read and write rights for its owner only.
    EXPECT_EQ(fs::status(LockFile()).permissions() & fs::perms::all,
              fs::perms::owner_read | fs::perms::owner_write);

    // A pipe standing at the lock's name neither holds the write up nor takes the lock.
    ASSERT_EQ(mkfifo(temp.file("pipe.lock").c_str(), 0600), 0);
    // A value-initialized time point lies long before now, so the write makes one try and fails
    // without taking the pipe.
    EXPECT_FALSE(platform::WritePrivateProfileString(
        "S", "k", "w", file, platform::WriteLock{temp.file("pipe.lock"), {}}));
    EXPECT_EQ(ReadFile(file), "[S]\nk=v\n");
}

// The peak memory of this process so far, in bytes.
long PeakMemory() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    // On Linux, ru_maxrss is reported in kilobytes, hence the scaling.
    return usage.ru_maxrss * 1024L;
}

TEST(Profile, TenMegabytesOfBlankLinesAreReadInOnePassWithLittleMemory) {
    TempFolder temp;
    const std::string file = temp.file("blank.ini");
    {
        std::ofstream out(file, std::ios::binary);
        // Ten mebibytes of LF lines put the section past the 10 MiB mark.
        const std::string megabyte(1 << 20, '\n');
        for (int i = 0; i < 10; ++i) {
            out << megabyte;
        }
        out << "[S]\nk=found\n";
    }
    // The peak is taken before the reads, so the check measures only what they add.
    const long peakBefore = PeakMemory();
    EXPECT_EQ(Get(file, "S", "k"), "found");
    EXPECT_EQ(Get(file, "S", "missing"), "<default>");
    // Far below what a read that holds the whole text takes; its speed is bench/ProfileBench's.
    EXPECT_LT(PeakMemory() - peakBefore, 50L << 20);
    EXPECT_TRUE(Write("S", "k", "written", file));
    const std::string written = ReadFile(file);
    // The 10 MiB of blank lines are kept as they were, plus 14 bytes for [S], k=written and their
    // LFs.
    EXPECT_EQ(written.size(), (10u << 20) + 14);
    EXPECT_EQ(written.substr(10u << 20), "[S]\nk=written\n");
}

} // namespace

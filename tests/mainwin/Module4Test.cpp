/*
 * Checks Module4's parsing of chosen-names text, which is either one full path or a folder
 * followed by NUL-separated names. It also checks platform::ChosenNamesText, which builds such
 * text from paths. CountSelectedFiles gives the number of names, and GetSelectedFile joins the
 * folder with the name at a 1-based index, using '/'. The round-trip test feeds the built text
 * back to both parsers to show that each path returns unchanged. Bad indexes throw
 * invalid_argument, and text longer than 32,767 bytes throws overflow_error.
 */
#include "mainwin/Module4.h"

#include "platform/CommonDialog.h"

#include <gtest/gtest.h>
#include <stdexcept>
#include <string>
#include <vector>

using namespace std::string_literals;

namespace {

struct ChosenNamesCase {
    std::string text;
    int count;
    std::vector<std::pair<int, std::string>> files; // index -> full path
};

TEST(Module4, ParsesChosenNamesText) {
    // Without a NUL, the whole text is one path, returned for index 0, 1 or 2. The folder and name
    // are joined with a single '/', and none is added when the folder already ends in one. A
    // trailing or doubled NUL counts an empty name, which gives the folder plus '/', and index 3
    // on a two-name text also gives "/docs/". An empty folder gives "/a.pdf", and a backslash
    // folder still gets '/'.
    const std::vector<ChosenNamesCase> cases = {
        {"/docs/a.pdf", 1, {{1, "/docs/a.pdf"}, {2, "/docs/a.pdf"}, {0, "/docs/a.pdf"}}},
        {"/docs\0a.pdf\0b.pdf"s, 2, {{1, "/docs/a.pdf"}, {2, "/docs/b.pdf"}}},
        {"/\0a.pdf\0b.pdf"s, 2, {{1, "/a.pdf"}, {2, "/b.pdf"}}},
        {"/docs/\0a.pdf"s, 1, {{1, "/docs/a.pdf"}}},
        {"/My Docs\0x y.old.pdf"s, 1, {{1, "/My Docs/x y.old.pdf"}}},
        {"", 1, {{1, ""}, {5, ""}}},
        {"/docs\0a.pdf\0"s, 2, {{1, "/docs/a.pdf"}, {2, "/docs/"}}},
        {"/docs\0a.pdf\0\0b.pdf"s, 3, {{1, "/docs/a.pdf"}, {2, "/docs/"}, {3, "/docs/b.pdf"}}},
        {"\0a.pdf"s, 1, {{1, "/a.pdf"}}},
        {"/docs\0a.pdf\0b.pdf"s, 2, {{3, "/docs/"}}},
        {"C:\\Docs\0a.pdf"s, 1, {{1, "C:\\Docs/a.pdf"}}},
    };
    for (const ChosenNamesCase& c : cases) {
        SCOPED_TRACE(testing::PrintToString(c.text));
        EXPECT_EQ(Module4::CountSelectedFiles(c.text), c.count);
        for (const auto& [index, path] : c.files) {
            EXPECT_EQ(Module4::GetSelectedFile(c.text, static_cast<std::int16_t>(index)), path)
                << "index " << index;
        }
    }
}

// The dialog's side of the chosen-names text: whatever files are chosen, from one folder or
// several, the parser gives each path back exactly as it was chosen.
TEST(Module4, ChosenNamesTextGivesBackEveryPathAsChosen) {
    using Paths = std::vector<std::string>;
    // The folder kept is the longest one shared at a '/' boundary, and the rest of each path
    // becomes a name, which may hold subfolders. Paths that share nothing below the root share
    // "/". Duplicates stay, and with "/docs//a.pdf" the extra '/' stays on the name.
    const std::vector<std::pair<Paths, std::string>> cases = {
        {{"/docs/a.pdf"}, "/docs/a.pdf"},
        {{"/docs/a.pdf", "/docs/b.pdf"}, "/docs\0a.pdf\0b.pdf"s},
        {{"/docs/odd names/a.pdf", "/docs/multi/b.pdf"}, "/docs\0odd names/a.pdf\0multi/b.pdf"s},
        {{"/docs/multi/b.pdf", "/docs/a.pdf", "/docs/multi/deep/c.pdf"},
         "/docs\0multi/b.pdf\0a.pdf\0multi/deep/c.pdf"s},
        // A shared start of a name is no shared folder.
        {{"/docs/report1.pdf", "/docs/report2/x.pdf"}, "/docs\0report1.pdf\0report2/x.pdf"s},
        {{"/home/a.pdf", "/tmp/b.pdf"}, "/\0home/a.pdf\0tmp/b.pdf"s},
        {{"/a.pdf", "/b.pdf"}, "/\0a.pdf\0b.pdf"s},
        {{"/link/x.pdf", "/link/sub/y.pdf"}, "/link\0x.pdf\0sub/y.pdf"s},
        {{"/docs//a.pdf", "/docs//b.pdf"}, "/docs\0/a.pdf\0/b.pdf"s},
        {{"/docs/a.pdf", "/docs/a.pdf"}, "/docs\0a.pdf\0a.pdf"s},
    };
    for (const auto& [paths, text] : cases) {
        SCOPED_TRACE(testing::PrintToString(paths));
        const std::string chosen = platform::ChosenNamesText(paths);
        EXPECT_EQ(chosen, text);
        // No name climbs out of the folder through "/../".
        EXPECT_EQ(chosen.find("/../"), std::string::npos);
        // A wrong count ends the test here, before it reads indexes the text would not hold.
        ASSERT_EQ(Module4::CountSelectedFiles(chosen), static_cast<int>(paths.size()));
        for (std::size_t i = 0; i < paths.size(); ++i) {
            EXPECT_EQ(Module4::GetSelectedFile(chosen, static_cast<std::int16_t>(i + 1)), paths[i]);
        }
    }
}

TEST(Module4, IndexNamingNoEntryIsInvalid) {
    const std::string text = "/docs\0a.pdf\0b.pdf"s;
    // On this two-name text, 0, 4, 5 and -1 throw, while 3, one past the count, gives the folder
    // instead (see ParsesChosenNamesText).
    for (int index : {0, 4, 5, -1}) {
        SCOPED_TRACE(index);
        EXPECT_THROW(Module4::GetSelectedFile(text, static_cast<std::int16_t>(index)),
                     std::invalid_argument);
    }
}

TEST(Module4, TextBeyond32767BytesOverflows) {
    // 2 + 1 + 32764 = 32767 bytes, the longest text accepted.
    const std::string fits = "/d\0"s + std::string(32767 - 3, 'a');
    EXPECT_EQ(Module4::CountSelectedFiles(fits), 1);
    // The joined path is "/d/" plus 32764 letters, which is again 32767 bytes.
    EXPECT_EQ(Module4::GetSelectedFile(fits, 1).size(), 32767u - 3u + 3u);

    // One byte more, 32768 in all, makes both functions throw.
    const std::string tooLong = fits + "a";
    EXPECT_THROW(Module4::CountSelectedFiles(tooLong), std::overflow_error);
    EXPECT_THROW(Module4::GetSelectedFile(tooLong, 1), std::overflow_error);
}

TEST(Module4, FileNamePartIsTextAfterLastSeparator) {
    // Only '/' separates. With no '/', or nothing after the last one, the part is empty, and a
    // backslash stays inside the name.
    const std::vector<std::pair<std::string, std::string>> cases = {
        {"/docs/Report.pdf", "Report.pdf"}, {"/docs/", ""}, {"Report.pdf", ""}, {"", ""},
        {"/a/b\\c.pdf", "b\\c.pdf"},
    };
    for (const auto& [text, part] : cases) {
        SCOPED_TRACE(text);
        EXPECT_EQ(Module4::GetFileNamePart(text), part);
    }
}

} // namespace

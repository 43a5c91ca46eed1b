/*
 * Tests the streaming INI scanner, the value finder and the text edits SetKey, RemoveKey and
 * RemoveSection. For each line the Scanner gives back, Lines collects its start, the end of its
 * content, the start of the next line, its kind and whether it matches the wanted section or key;
 * Finish gives a last line that had no line end. The same text fed whole, in small pieces or split
 * at any byte must give the same lines and values, so lines, line ends and a leading byte-order
 * mark may all be cut between Feed calls.
 */
#include "platform/IniText.h"

#include <gtest/gtest.h>
#include <string>
#include <tuple>
#include <vector>

using namespace std::string_literals;
using platform::ini::Line;
using platform::ini::LineKind;
using platform::ini::Scanner;
using platform::ini::ValueFinder;

namespace {

using Seen = std::tuple<std::uint64_t, std::uint64_t, std::uint64_t, LineKind, bool>;

// The lines of `text` handed over in pieces of `piece` bytes (all of it at once for 0).
std::vector<Seen> Lines(const std::string& text, std::size_t piece = 0,
                        std::string_view section = "S", std::string_view key = "k") {
    Scanner scanner(section, {key}, 100);
    std::vector<Seen> seen;
    Line line;
    // A piece of 0 means one piece holding all the text; the max with 1 keeps the step positive
    // for empty text.
    const std::size_t step = piece == 0 ? std::max<std::size_t>(text.size(), 1) : piece;
    for (std::size_t at = 0; at < text.size(); at += step) {
        scanner.Feed(std::string_view(text).substr(at, step));
        // NextLine gives only lines whose end has been seen; a line cut by the end of a piece
        // waits for the next Feed.
        while (scanner.NextLine(line)) {
            seen.emplace_back(line.begin, line.end, line.next, line.kind, line.matches);
        }
    }
    if (scanner.Finish(line)) {
        seen.emplace_back(line.begin, line.end, line.next, line.kind, line.matches);
    }
    return seen;
}

constexpr auto kBlank = LineKind::Blank;
constexpr auto kComment = LineKind::Comment;
constexpr auto kSection = LineKind::Section;
constexpr auto kEntry = LineKind::Entry;
constexpr auto kOther = LineKind::Other;

TEST(IniText, LinesEndInLfCrLfOrALoneCr) {
    // In the sixth case, k=1 runs from 4 to 7 and its CR LF puts the next line at 9. LF then CR is
    // two line ends, and a leading byte-order mark is skipped once while a partial one stays as
    // text. Headers match without case or blanks inside the brackets and allow trailing text but
    // not a second closing bracket; [] matches nothing, and an unclosed [S is no header.
    const std::pair<std::string, std::vector<Seen>> cases[] = {
        {"", {}},
        {"\n", {{0, 0, 1, kBlank, false}}},
        {"\r", {{0, 0, 1, kBlank, false}}},
        {"\r\n", {{0, 0, 2, kBlank, false}}},
        {"\n\r", {{0, 0, 1, kBlank, false}, {1, 1, 2, kBlank, false}}},
        {"[S]\rk=1\r\n;c\nx",
         {{0, 3, 4, kSection, true},
          {4, 7, 9, kEntry, true},
          {9, 11, 12, kComment, false},
          {12, 13, 13, kOther, false}}},
        {"\xEF\xBB\xBF[S]\n", {{3, 6, 7, kSection, true}}},
        {"\xEF\xBB\xBF", {}},
        {"\xEF\xBB", {{0, 2, 2, kOther, false}}},
        {"\xEF\xBB=1", {{0, 4, 4, kEntry, false}}},
        {"\xEF\xBB\xBF\xEF\xBB\xBF[S]", {{3, 9, 9, kOther, false}}},
        {"  [ S ] x\t\n", {{0, 10, 11, kSection, true}}},
        {"  [ S ] x ]\t\n", {{0, 12, 13, kSection, false}}},
        {"[ s\t]\n[S]]\n[]\n[S",
         {{0, 5, 6, kSection, true},
          {6, 10, 11, kSection, false},
          {11, 13, 14, kSection, false},
          {14, 16, 16, kOther, false}}},
    };
    for (const auto& [text, expected] : cases) {
        SCOPED_TRACE(testing::PrintToString(text));
        EXPECT_EQ(Lines(text), expected);
    }
}

// Reading a file piece by piece must see what reading it whole sees, wherever the pieces end.
TEST(IniText, PiecesOfAnySizeGiveTheSameLinesAndValues) {
    const std::string texts[] = {
        "\xEF\xBB\xBF[S]\r\nk = \"quoted\" \r\n\r[T]\rk=2\n",
        "\xEF\xBB[S]\nk=1",
        "\xEF[S]\n  K\t= value with blanks \t\r",
        "; c\r\n[ S ]\r\r\nother=1\r\nk=\r[S]\nk=late\n",
        "[S]\n" + std::string(300, 'k') + "=long key\nk=" + std::string(300, 'v') + "\n",
    };
    for (const std::string& text : texts) {
        SCOPED_TRACE(testing::PrintToString(text.substr(0, 40)));
        const std::vector<Seen> whole = Lines(text);
        // Between them, pieces of one to four bytes cut every CR LF pair and the byte-order mark
        // at each possible place.
        for (std::size_t piece = 1; piece <= 4; ++piece) {
            EXPECT_EQ(Lines(text, piece), whole) << "pieces of " << piece;
        }
        ValueFinder wholeFinder("S", {"k", "other"}, 50);
        wholeFinder.Feed(text);
        wholeFinder.Finish();
        // Every split from 0 to the whole size, empty pieces included. A false return from Feed
        // stops the feeding, and Values must be complete by then.
        for (std::size_t split = 0; split <= text.size(); ++split) {
            ValueFinder finder("S", {"k", "other"}, 50);
            if (finder.Feed(std::string_view(text).substr(0, split))) {
                if (finder.Feed(std::string_view(text).substr(split))) {
                    finder.Finish();
                }
            }
            ASSERT_EQ(finder.Values(), wholeFinder.Values()) << "split at " << split;
        }
    }
}

TEST(IniText, ValuesAreUnquotedAndCutToTheLimit) {
    const std::string text = "[S]\nplain=abcdef\nquoted=\"abcdef\"\nopen=\"abc\nblank=  \n"
                             "inner=a \" b\nshort=\"\"\nnul=a\0b\n"s;
    // The limit counts the value after its quotes are taken off: quoted with limit 3 gives abc. A
    // quote only at the start stays as text, a blank value is empty, a NUL byte is kept, and a
    // missing key gives nullopt rather than an empty string.
    const struct {
        const char* key;
        std::size_t limit;
        std::optional<std::string> value;
    } cases[] = {
        {"plain", 100, "abcdef"},  {"plain", 3, "abc"},   {"plain", 0, ""},
        {"quoted", 100, "abcdef"}, {"quoted", 3, "abc"},  {"open", 100, "\"abc"},
        {"open", 2, "\"a"},        {"blank", 100, ""},    {"inner", 100, "a \" b"},
        {"short", 100, ""},        {"nul", 100, "a\0b"s}, {"missing", 100, std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.key) + " " + std::to_string(c.limit));
        ValueFinder finder("S", {c.key}, c.limit);
        finder.Feed(text);
        finder.Finish();
        EXPECT_EQ(finder.Values().front(), c.value);
    }
}

TEST(IniText, OnlyTheFirstSectionOfANameIsRead) {
    ValueFinder finder("s", {"a", "b", "c"}, 10);
    // s matches [S] without regard to case, but only that first section is read: b=3 in the second
    // [S] is skipped, and b=2 belongs to [T].
    finder.Feed("[S]\na=1\n[T]\nb=2\n[S]\nb=3\n");
    finder.Finish();
    const std::vector<std::optional<std::string>> expected{"1", std::nullopt, std::nullopt};
    EXPECT_EQ(finder.Values(), expected);
}

TEST(IniText, EditsKeepTheByteOrderMarkAndTheLineEnds) {
    using platform::ini::RemoveKey;
    using platform::ini::RemoveSection;
    using platform::ini::SetKey;
    // Edits use the text's own line ends and keep the mark. A new key goes after the section's
    // last entry, ahead of its blank lines, and a new section follows a blank line. A text without
    // a final line end gets one, and empty text gets LF. RemoveKey takes the key before the
    // section, and removing the last section keeps the line end before it.
    const std::string bom = "\xEF\xBB\xBF";
    EXPECT_EQ(SetKey(bom + "[Options]\r\nk=1\r\n", "Options", "k", "2"),
              bom + "[Options]\r\nk=2\r\n");
    EXPECT_EQ(SetKey(bom + "[Options]\nk=1", "Options", "n", "2"), bom + "[Options]\nk=1\nn=2\n");
    EXPECT_EQ(SetKey("[A]\ra=1\r\r[B]\rb=1", "A", "n", "2"), "[A]\ra=1\rn=2\r\r[B]\rb=1");
    EXPECT_EQ(SetKey("[A]\ra=1\r", "B", "b", "2"), "[A]\ra=1\r\r[B]\rb=2\r");
    EXPECT_EQ(SetKey("", "S", "k", "v"), "[S]\nk=v\n");
    EXPECT_EQ(RemoveKey("[A]\ra=1\rb=2\r[B]\ra=3", "a", "A"), "[A]\rb=2\r[B]\ra=3");
    EXPECT_EQ(RemoveSection(bom + "[A]\r\na=1\r\n[B]\r\nb=2\r\n", "A"), bom + "[B]\r\nb=2\r\n");
    EXPECT_EQ(RemoveSection("[A]\ra=1\r[B]\rb=2", "B"), "[A]\ra=1\r");
}

} // namespace

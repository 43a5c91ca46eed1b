#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

// INI text, read and edited the way the program's settings have always been kept. Nothing here
// touches a file: the profile functions (Profile.h) read and write the files.
//
// The text: a UTF-8 byte-order mark at its start belongs to no line. Lines end in LF, CR LF or
// a lone CR. A line "[name]" opens a section (the name runs to the line's last "]"); a line
// "key=value" inside a section is one entry; a line whose first non-blank character is ";" is a
// comment; every other line (blank, garbage, an entry before the first section header) is part
// of no entry and is never read. Names match without regard to ASCII case, blanks (space, tab)
// around names and values do not count, and a value in matching double quotes is read without
// them. Where a section or a key appears twice, the first one counts.
namespace platform::ini {

enum class LineKind { Blank, Comment, Section, Entry, Other };

// One line as the scanner saw it. Offsets count bytes from the start of the whole text.
struct Line {
    std::uint64_t begin = 0; // first byte of the line
    std::uint64_t end = 0;   // end of its text, before its line end
    std::uint64_t next = 0;  // first byte after its line end; `end` when it has none
    LineKind kind = LineKind::Other;
    // A Section whose name is the section looked for, or an Entry whose key is one of the keys
    // looked for (then `key` is that key's index).
    bool matches = false;
    std::size_t key = 0;
    std::uint64_t equals = 0;     // an Entry's "="
    std::uint64_t valueStart = 0; // an Entry's first non-blank byte after "=", else `end`
    // A matching Entry's value, unquoted, cut to the scanner's value limit. It points into the
    // scanner and lasts until the next line is taken.
    std::string_view value;
};

// Cuts text, handed over in pieces of any size, into lines, keeping only a few facts of each so
// that its memory does not grow with the text (only with the names and the value limit).
class Scanner {
public:
    Scanner(std::string_view section, std::vector<std::string_view> keys, std::size_t valueLimit);

    // Makes `piece` the text to go on with; it must outlive the NextLine calls that use it.
    void Feed(std::string_view piece);
    // The next line ended in the piece fed last; false when the piece holds no more line ends.
    bool NextLine(Line& line);
    // After the last piece: the last line, when the text does not end with a line end.
    bool Finish(Line& line);

    // The first line end of the text; LF while none has been seen.
    std::string_view LineEnd() const;

private:
    enum class Phase { Start, Comment, Header, Key, Value };

    void Take(char byte, std::uint64_t offset);
    void GiveBackBom();
    // Keeps the text's first line end.
    void NoteLineEnd(std::string_view end);
    void StartLine(std::uint64_t offset);
    void EndLine(Line& line, std::uint64_t end, std::uint64_t next);
    void Capture(char byte, std::size_t limit);
    std::optional<std::size_t> MatchingKey() const;

    std::string section_;
    std::vector<std::string> keys_;
    std::size_t keyLimit_ = 0;
    std::size_t valueLimit_;

    std::string_view piece_;
    std::size_t used_ = 0;         // bytes of the piece taken
    std::uint64_t pieceStart_ = 0; // offset of the piece in the text
    std::size_t bomSeen_ = 0;      // bytes of a byte-order mark seen so far, up to 3
    bool bomDone_ = false;
    std::optional<std::uint64_t> pendingCr_; // a CR that ended a line, unless an LF follows
    std::string_view lineEnd_;

    // The line being read.
    Phase phase_ = Phase::Start;
    std::uint64_t begin_ = 0;
    std::string capture_;
    std::string value_; // the value of the line handed out last
    static constexpr std::uint64_t kNone = ~std::uint64_t{0};
    std::uint64_t first_ = kNone;         // first non-blank byte of the name or value
    std::uint64_t last_ = kNone;          // last non-blank byte so far
    std::uint64_t lastBracket_ = kNone;   // a header's last "]"
    std::uint64_t beforeBracket_ = kNone; // the last non-blank byte before that "]"
    std::uint64_t equals_ = kNone;
    std::optional<std::size_t> entryKey_; // the key looked for that this entry's key is
    char firstByte_ = 0;
    char lastByte_ = 0;
};

// The values of `keys` in the first section named `section`, for text handed over in pieces:
// each found value is cut to `valueLimit` bytes.
class ValueFinder {
public:
    ValueFinder(std::string_view section, std::vector<std::string_view> keys,
                std::size_t valueLimit);
    // Reads the next piece; false once no more text can change the values.
    bool Feed(std::string_view piece);
    // After the last piece.
    void Finish();
    // One for each key: its value, or nothing when the section or the key is missing.
    const std::vector<std::optional<std::string>>& Values() const { return values_; }

private:
    void Read(const Line& line);

    Scanner scanner_;
    std::vector<std::optional<std::string>> values_;
    std::size_t missing_;
    enum class Where { Before, Inside, After } where_ = Where::Before;
};

// Whether setting `key` to `value` can be written so that it reads back as set: no line break
// or NUL anywhere, and a key without "=" that does not begin with "[" or ";".
bool Writable(std::string_view section, std::string_view key, std::string_view value);

// The text with `key` in `section` set to `value`: an existing key's line keeps its spelling up
// to "=" and its line end; a missing key is added after the last non-blank line of its section,
// a missing section at the end of the text. A value with blanks at either end, or in double
// quotes, is written in double quotes so that it reads back whole. New lines end as the text's
// first line does. Every other byte is kept.
std::string SetKey(std::string_view text, std::string_view section, std::string_view key,
                   std::string_view value);

// The text without the entries of `key` in every section named `section`.
std::string RemoveKey(std::string_view text, std::string_view section, std::string_view key);

// The text without every section named `section`, header and lines.
std::string RemoveSection(std::string_view text, std::string_view section);

} // namespace platform::ini

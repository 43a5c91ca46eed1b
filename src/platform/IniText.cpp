/*
 * Answers lookups on settings text, and edits it, by streaming bytes once through a scanner and
 * working from the offsets of the lines it reports. Scanner is a byte-at-a-time state machine:
 * Take moves each line through Start, Comment, Header, Key and Value, and EndLine turns that state
 * into a Line and resets it for the next one. Only a bounded prefix of each name or value is
 * copied; lengths come from tracked positions. ValueFinder wraps a Scanner for reading in pieces
 * and stops once nothing more can change its answers. SetKey, RemoveKey and RemoveSection scan the
 * whole text first, then rebuild it by copying unchanged byte ranges and splicing in new text.
 */
#include "platform/IniText.h"

#include <algorithm>

namespace platform::ini {

namespace {

// NextLine matches these bytes one at a time, so a mark split across two fed pieces is still
// recognised.
constexpr std::string_view kBom = "\xEF\xBB\xBF";

bool IsBlank(char c) {
    return c == ' ' || c == '\t';
}

std::string_view Trim(std::string_view text) {
    while (!text.empty() && IsBlank(text.front())) {
        text.remove_prefix(1);
    }
    while (!text.empty() && IsBlank(text.back())) {
        text.remove_suffix(1);
    }
    return text;
}

char AsciiLower(char c) {
    return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
}

// std::equal with both ranges also requires equal lengths, so "Main" matches "MAIN" but not "Mai";
// bytes outside A–Z must be identical.
bool SameName(std::string_view a, std::string_view b) {
    return std::equal(a.begin(), a.end(), b.begin(), b.end(),
                      [](char x, char y) { return AsciiLower(x) == AsciiLower(y); });
}

bool Quoted(std::string_view value) {
    return value.size() >= 2 && value.front() == '"' && value.back() == '"';
}

// A value as it is written after "=", quoted where reading would otherwise change it.
std::string Encode(std::string_view value) {
    // Reading trims blanks and strips one pair of surrounding quotes, so " a" is written as "\"
    // a\"", and "\"x\"" as "\"\"x\"\"", which reads back as "\"x\"". An empty value stays empty.
    const bool blankAtEnd = !value.empty() && (IsBlank(value.front()) || IsBlank(value.back()));
    if (blankAtEnd || Quoted(value)) {
        return '"' + std::string(value) + '"';
    }
    return std::string(value);
}

// Runs `onLine` on every line of a text held whole.
template <class OnLine> void ForEachLine(Scanner& scanner, std::string_view text, OnLine onLine) {
    // The whole text is one piece, so a single NextLine loop reaches every line that has a line
    // end; Finish then yields a last line that has none.
    scanner.Feed(text);
    Line line;
    while (scanner.NextLine(line)) {
        onLine(line);
    }
    if (scanner.Finish(line)) {
        onLine(line);
    }
}

std::string_view Between(std::string_view text, std::uint64_t from, std::uint64_t to) {
    return text.substr(static_cast<std::size_t>(from), static_cast<std::size_t>(to - from));
}

std::string_view From(std::string_view text, std::uint64_t from) {
    return text.substr(static_cast<std::size_t>(from));
}

} // namespace

Scanner::Scanner(std::string_view section, std::vector<std::string_view> keys,
                 std::size_t valueLimit)
    : section_(Trim(section)), valueLimit_(valueLimit) {
    for (const std::string_view key : keys) {
        keys_.emplace_back(Trim(key));
        // Enough captured bytes to compare a key against the longest key looked for; MatchingKey
        // checks lengths separately, from positions.
        keyLimit_ = std::max(keyLimit_, keys_.back().size() + 1);
    }
    // A byte-order mark at the start moves this start to the offset after the mark, so no line
    // contains it.
    StartLine(0);
}

void Scanner::Feed(std::string_view piece) {
    // Offsets stay absolute across pieces only if the previous piece was used up, meaning NextLine
    // returned false before this call.
    pieceStart_ += piece_.size();
    piece_ = piece;
    used_ = 0;
}

bool Scanner::NextLine(Line& line) {
    while (used_ < piece_.size()) {
        const char byte = piece_[used_];
        const std::uint64_t offset = pieceStart_ + used_;
        if (!bomDone_) {
            // The mark can only start at offset 0, so bomSeen_ also tells which bytes of it were
            // taken.
            if (byte == kBom[bomSeen_]) {
                ++used_;
                if (++bomSeen_ == kBom.size()) {
                    bomDone_ = true;
                    StartLine(offset + 1);
                }
                continue;
            }
            GiveBackBom();
        }
        // A CR's line ended at the CR, but whether an LF joins its line end could only be decided
        // by this byte, which may belong to a later piece.
        if (pendingCr_) {
            const std::uint64_t cr = *pendingCr_;
            pendingCr_.reset();
            if (byte == '\n') {
                ++used_;
                NoteLineEnd("\r\n");
                EndLine(line, cr, offset + 1);
            } else {
                NoteLineEnd("\r");
                // The byte is not taken here; the next call reads it as the first byte of the
                // following line, which starts at cr + 1.
                EndLine(line, cr, cr + 1);
            }
            return true;
        }
        ++used_;
        if (byte == '\n') {
            NoteLineEnd("\n");
            EndLine(line, offset, offset + 1);
            return true;
        }
        if (byte == '\r') {
            pendingCr_ = offset; // its line ends here; an LF after it belongs to the same end
            continue;
        }
        Take(byte, offset);
    }
    return false;
}

bool Scanner::Finish(Line& line) {
    // A text shorter than a whole mark, such as a lone "\xEF", still has its bytes given back as a
    // line.
    if (!bomDone_) {
        GiveBackBom();
    }
    if (pendingCr_) {
        NoteLineEnd("\r");
        const std::uint64_t cr = *pendingCr_;
        pendingCr_.reset();
        EndLine(line, cr, cr + 1);
        return true;
    }
    const std::uint64_t size = pieceStart_ + piece_.size();
    // A line is pending only if bytes arrived after the last line start; an empty text, or one
    // ending in a line end, gives none.
    if (size > begin_) {
        EndLine(line, size, size);
        return true;
    }
    return false;
}

// Not a byte-order mark after all: what looked like the start of one is text of the first line.
void Scanner::GiveBackBom() {
    bomDone_ = true;
    for (std::size_t i = 0; i < bomSeen_; ++i) {
        // These bytes can only have come from offsets 0 to bomSeen_ - 1.
        Take(kBom[i], i);
    }
}

void Scanner::NoteLineEnd(std::string_view end) {
    if (lineEnd_.empty()) {
        lineEnd_ = end;
    }
}

std::string_view Scanner::LineEnd() const {
    return lineEnd_.empty() ? "\n" : lineEnd_;
}

void Scanner::StartLine(std::uint64_t offset) {
    phase_ = Phase::Start;
    begin_ = offset;
    capture_.clear();
    // firstByte_ and lastByte_ need no reset: EndLine only reads them for a value of at least two
    // non-blank bytes, and such a value has set both.
    first_ = kNone;
    last_ = kNone;
    lastBracket_ = kNone;
    beforeBracket_ = kNone;
    equals_ = kNone;
    entryKey_.reset();
}

void Scanner::Capture(char byte, std::size_t limit) {
    // Bytes beyond the limit are dropped, while first_ and last_ keep measuring the full length.
    if (capture_.size() < limit) {
        capture_.push_back(byte);
    }
}

// Only the first bytes of a name or value are kept, as many as a match or the value limit
// needs; positions tell how long the rest is.
void Scanner::Take(char byte, std::uint64_t offset) {
    const bool blank = IsBlank(byte);
    switch (phase_) {
    case Phase::Start:
        if (blank) {
            return;
        }
        if (byte == ';') {
            phase_ = Phase::Comment;
        } else if (byte == '[') {
            phase_ = Phase::Header;
        } else if (byte == '=') {
            equals_ = offset;
            entryKey_ = MatchingKey();
            phase_ = Phase::Value;
        } else {
            phase_ = Phase::Key;
            first_ = offset;
            last_ = offset;
            Capture(byte, keyLimit_);
        }
        return;
    case Phase::Comment:
        return;
    case Phase::Header:
        if (byte == ']') {
            lastBracket_ = offset;
            // Saving last_ before it moves onto this "]" gives the name's last byte: in "[ Main ]"
            // the "]" at 7 saves 5, first_ is 2, so the name is 4 bytes long; a later "]" replaces
            // both, so "[a]]" names "a]".
            beforeBracket_ = last_;
        }
        if (!blank) {
            first_ = first_ == kNone ? offset : first_;
            last_ = offset;
        }
        if (first_ != kNone) {
            Capture(byte, section_.size() + 1);
        }
        return;
    case Phase::Key:
        if (byte == '=') {
            equals_ = offset;
            entryKey_ = MatchingKey();
            // The key's capture and positions are reset so that they measure the value from here
            // on.
            capture_.clear();
            first_ = kNone;
            last_ = kNone;
            phase_ = Phase::Value;
            return;
        }
        if (!blank) {
            last_ = offset;
        }
        Capture(byte, keyLimit_);
        return;
    case Phase::Value:
        if (!blank) {
            if (first_ == kNone) {
                first_ = offset;
                firstByte_ = byte;
            }
            last_ = offset;
            lastByte_ = byte;
        }
        // Only a matching entry's value is ever handed out, so nothing is copied for the others.
        if (first_ != kNone && entryKey_) {
            // With limit 3, "abcdef" captures "abcd" and is cut to "abc"; quoted, "\"abcd" loses
            // its quote and still gives "abc".
            Capture(byte, valueLimit_ + 1); // one more for an opening quote
        }
        return;
    }
}

std::optional<std::size_t> Scanner::MatchingKey() const {
    // The length spans the first to the last non-blank byte, so blanks inside the key count and
    // blanks around it do not; the capture starts at first_, so its prefix lines up with the key.
    const std::uint64_t length = first_ == kNone ? 0 : last_ - first_ + 1;
    for (std::size_t i = 0; i < keys_.size(); ++i) {
        // The first key in order wins when two keys looked for are equal.
        if (keys_[i].size() == length &&
            SameName(std::string_view(capture_).substr(0, keys_[i].size()), keys_[i])) {
            return i;
        }
    }
    return std::nullopt;
}

void Scanner::EndLine(Line& line, std::uint64_t end, std::uint64_t next) {
    line = Line{};
    line.begin = begin_;
    line.end = end;
    line.next = next;
    switch (phase_) {
    case Phase::Start:
        line.kind = LineKind::Blank;
        break;
    case Phase::Comment:
        line.kind = LineKind::Comment;
        break;
    case Phase::Key:
        line.kind = LineKind::Other;
        break;
    case Phase::Header: {
        // "[" without any "]" is a line of no section, as is a key without "=" below.
        if (lastBracket_ == kNone) {
            line.kind = LineKind::Other;
            break;
        }
        line.kind = LineKind::Section;
        // first_ equals the "]" only when nothing but blanks stands between the brackets, as in "[
        // ]", so the name is empty.
        const std::uint64_t length = first_ == lastBracket_ ? 0 : beforeBracket_ - first_ + 1;
        line.matches = length == section_.size() &&
                       SameName(std::string_view(capture_).substr(0, section_.size()), section_);
        break;
    }
    case Phase::Value: {
        line.kind = LineKind::Entry;
        line.equals = equals_;
        line.valueStart = first_ == kNone ? end : first_;
        if (!entryKey_) {
            break;
        }
        line.matches = true;
        line.key = *entryKey_;
        const std::uint64_t length = first_ == kNone ? 0 : last_ - first_ + 1;
        const bool quoted = length >= 2 && firstByte_ == '"' && lastByte_ == '"';
        const std::uint64_t inner = quoted ? length - 2 : length;
        value_.assign(capture_, quoted ? 1 : 0,
                      static_cast<std::size_t>(std::min<std::uint64_t>(inner, valueLimit_)));
        line.value = value_;
        break;
    }
    }
    // After a lone CR, next is cr + 1, so the byte that followed it starts the new line.
    StartLine(next);
}

ValueFinder::ValueFinder(std::string_view section, std::vector<std::string_view> keys,
                         std::size_t valueLimit)
    : scanner_(section, keys, valueLimit), values_(keys.size()), missing_(keys.size()) {
}

bool ValueFinder::Feed(std::string_view piece) {
    // Once the wanted section is left or every key is found, further text cannot change any value,
    // and false tells the caller to stop reading.
    if (where_ == Where::After || missing_ == 0) {
        return false;
    }
    scanner_.Feed(piece);
    Line line;
    while (scanner_.NextLine(line)) {
        Read(line);
        if (where_ == Where::After || missing_ == 0) {
            return false;
        }
    }
    return true;
}

void ValueFinder::Finish() {
    Line line;
    if (where_ != Where::After && missing_ != 0 && scanner_.Finish(line)) {
        Read(line);
    }
}

void ValueFinder::Read(const Line& line) {
    if (line.kind == LineKind::Section) {
        // Any header after the wanted one ends it, so a later section of the same name is never
        // read.
        if (where_ == Where::Inside) {
            where_ = Where::After;
        } else if (line.matches) {
            where_ = Where::Inside;
        }
    } else if (line.kind == LineKind::Entry && line.matches && where_ == Where::Inside &&
               !values_[line.key]) {
        values_[line.key] = std::string(line.value);
        --missing_;
    }
}

bool Writable(std::string_view section, std::string_view key, std::string_view value) {
    // Built with an explicit length so the leading NUL is part of the set rather than an empty
    // string.
    constexpr std::string_view kBreaks("\0\r\n", 3);
    for (const std::string_view text : {section, key, value}) {
        if (text.find_first_of(kBreaks) != std::string_view::npos) {
            return false;
        }
    }
    const std::string_view name = Trim(key);
    // A "=" in the key would end the key early; a leading "[" or ";" would make the line a header
    // or a comment.
    return name.find('=') == std::string_view::npos &&
           (name.empty() || (name.front() != '[' && name.front() != ';'));
}

std::string SetKey(std::string_view text, std::string_view section, std::string_view key,
                   std::string_view value) {
    const std::string_view name = Trim(section);
    const std::string_view keyName = Trim(key);
    // Values are never needed here, only line offsets, so the value limit is 0.
    Scanner scanner(name, {keyName}, 0);
    bool inSection = false;
    std::optional<Line> header;   // the first header of the section
    std::optional<Line> entry;    // the key's first line in it
    std::optional<Line> lastText; // the section's last non-blank line, the header included
    std::optional<Line> last;     // the text's last line
    bool hasText = false;
    ForEachLine(scanner, text, [&](const Line& line) {
        last = line;
        hasText = hasText || line.kind != LineKind::Blank;
        if (line.kind == LineKind::Section) {
            // The first header after the wanted one closes it; a later header of the same name is
            // not reopened, because header is already set.
            if (inSection) {
                inSection = false;
            } else if (!header && line.matches) {
                header = lastText = line;
                inSection = true;
            }
            return;
        }
        if (!inSection || entry) {
            return;
        }
        if (line.kind == LineKind::Entry && line.matches) {
            entry = line;
        } else if (line.kind != LineKind::Blank) {
            lastText = line;
        }
    });

    const std::string lineEnd(scanner.LineEnd());
    const std::string entryLine = std::string(keyName) + "=" + Encode(value) + lineEnd;
    std::string out;
    if (entry) {
        // An empty value leaves nothing after "=", not even the blanks that followed it.
        const std::uint64_t start = value.empty() ? entry->equals + 1 : entry->valueStart;
        out.append(Between(text, 0, start)).append(Encode(value)).append(From(text, entry->end));
    } else if (header) {
        out.append(Between(text, 0, lastText->next));
        // Without this, the new entry would be joined to the end of the section's last line.
        if (lastText->next == lastText->end) {
            out.append(lineEnd); // the text's last line had no line end of its own
        }
        out.append(entryLine).append(From(text, lastText->next));
    } else {
        out.append(text);
        if (last && last->next == last->end) {
            out.append(lineEnd);
        }
        // A text ending in a non-blank line, such as "a\n", gets an extra line end before the
        // header; one ending in a blank line gets none.
        if (hasText && last->kind != LineKind::Blank) {
            out.append(lineEnd); // a blank line before the new section
        }
        // The header uses the trimmed name; an empty text gives just the header and the entry.
        out.append("[").append(name).append("]").append(lineEnd).append(entryLine);
    }
    return out;
}

std::string RemoveKey(std::string_view text, std::string_view section, std::string_view key) {
    Scanner scanner(section, {key}, 0);
    std::string out;
    std::uint64_t copied = 0;
    bool inSection = false;
    ForEachLine(scanner, text, [&](const Line& line) {
        if (line.kind == LineKind::Section) {
            // Unlike reading, every section of this name is searched, so each of its entries of
            // the key goes.
            inSection = line.matches;
        } else if (inSection && line.kind == LineKind::Entry && line.matches) {
            out.append(Between(text, copied, line.begin));
            // Skipping to next drops the line together with its line end.
            copied = line.next;
        }
    });
    return out.append(From(text, copied));
}

std::string RemoveSection(std::string_view text, std::string_view section) {
    Scanner scanner(section, {}, 0);
    std::string out;
    std::uint64_t copied = 0;
    bool removing = false;
    ForEachLine(scanner, text, [&](const Line& line) {
        // Only a header that switches between keeping and removing matters, so adjacent sections
        // of this name are dropped as one run.
        if (line.kind != LineKind::Section || line.matches == removing) {
            return;
        }
        if (line.matches) {
            out.append(Between(text, copied, line.begin));
        } else {
            // Copying resumes with the first header that ends a removed run; until then copied
            // still marks where kept text began.
            copied = line.begin;
        }
        removing = line.matches;
    });
    // A run that lasts to the end of the text drops everything after its header.
    if (!removing) {
        out.append(From(text, copied));
    }
    return out;
}

} // namespace platform::ini

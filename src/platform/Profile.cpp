#include "Profile.h"

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace platform {

namespace {

constexpr std::string_view kBlanks = " \t\r";
constexpr std::size_t kNone = static_cast<std::size_t>(-1);

std::string_view Trim(std::string_view text) {
    const std::size_t first = text.find_first_not_of(kBlanks);
    if (first == std::string_view::npos) {
        return {};
    }
    return text.substr(first, text.find_last_not_of(kBlanks) - first + 1);
}

char AsciiLower(char c) {
    return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
}

bool SameName(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) {
        return false;
    }
    for (std::size_t i = 0; i < a.size(); ++i) {
        if (AsciiLower(a[i]) != AsciiLower(b[i])) {
            return false;
        }
    }
    return true;
}

std::string_view Unquote(std::string_view value) {
    if (value.size() >= 2 && value.front() == '"' && value.back() == '"') {
        return value.substr(1, value.size() - 2);
    }
    return value;
}

// A value as it is written after "=", quoted where reading would otherwise change it.
std::string Encode(std::string_view value) {
    const bool blankAtEnd =
        !value.empty() && (kBlanks.find(value.front()) != std::string_view::npos ||
                           kBlanks.find(value.back()) != std::string_view::npos);
    if (blankAtEnd || Unquote(value).size() != value.size()) {
        return '"' + std::string(value) + '"';
    }
    return std::string(value);
}

enum class Kind { Blank, Comment, Section, Entry, Other };

struct Line {
    std::size_t begin = 0; // first byte of the line
    std::size_t end = 0;   // end of its text, before the LF or CR LF
    std::size_t next = 0;  // first byte of the following line
    Kind kind = Kind::Other;
    std::string_view name;      // the section's name or the entry's key
    std::string_view value;     // the entry's value as written, blanks removed
    std::size_t equals = 0;     // offset in the line of the entry's "="
    std::size_t valueStart = 0; // offset in the line past "=" and the blanks after it
};

// The file's text cut into classified lines. Views point into the text.
struct Document {
    std::string_view text;
    std::vector<Line> lines;

    explicit Document(std::string_view content) : text(content) {
        std::size_t begin = 0;
        while (begin < text.size()) {
            Line line;
            line.begin = begin;
            const std::size_t feed = text.find('\n', begin);
            line.next = feed == std::string_view::npos ? text.size() : feed + 1;
            line.end = feed == std::string_view::npos ? text.size() : feed;
            if (feed != std::string_view::npos && line.end > begin && text[line.end - 1] == '\r') {
                --line.end;
            }
            Classify(line);
            lines.push_back(line);
            begin = line.next;
        }
    }

    std::string_view TextOf(const Line& line) const {
        return text.substr(line.begin, line.end - line.begin);
    }

    // The index of the first header at or after `from` that opens `section`, else kNone.
    std::size_t FindSection(std::string_view section, std::size_t from = 0) const {
        for (std::size_t i = from; i < lines.size(); ++i) {
            if (lines[i].kind == Kind::Section && SameName(lines[i].name, section)) {
                return i;
            }
        }
        return kNone;
    }

    // One past the last line of the section whose header is at `header`.
    std::size_t SectionEnd(std::size_t header) const {
        std::size_t i = header + 1;
        while (i < lines.size() && lines[i].kind != Kind::Section) {
            ++i;
        }
        return i;
    }

    std::size_t FindKey(std::size_t header, std::string_view key) const {
        const std::size_t end = SectionEnd(header);
        for (std::size_t i = header + 1; i < end; ++i) {
            if (lines[i].kind == Kind::Entry && SameName(lines[i].name, key)) {
                return i;
            }
        }
        return kNone;
    }

    // The line ending the file already uses; LF for a file without one.
    std::string_view LineEnd() const {
        return !lines.empty() && lines[0].next > lines[0].end + 1 ? "\r\n" : "\n";
    }

private:
    void Classify(Line& line) const {
        const std::string_view raw = TextOf(line);
        const std::string_view trimmed = Trim(raw);
        if (trimmed.empty()) {
            line.kind = Kind::Blank;
        } else if (trimmed.front() == ';') {
            line.kind = Kind::Comment;
        } else if (trimmed.front() == '[') {
            const std::size_t close = trimmed.rfind(']');
            if (close != std::string_view::npos && close > 0) {
                line.kind = Kind::Section;
                line.name = Trim(trimmed.substr(1, close - 1));
            }
        } else if (const std::size_t equals = raw.find('='); equals != std::string_view::npos) {
            line.kind = Kind::Entry;
            line.name = Trim(raw.substr(0, equals));
            line.value = Trim(raw.substr(equals + 1));
            const std::size_t after = raw.find_first_not_of(kBlanks, equals + 1);
            line.equals = equals;
            line.valueStart = after == std::string_view::npos ? raw.size() : after;
        }
    }
};

// Builds new text from the old: copied ranges with replacements between them.
class Editor {
public:
    explicit Editor(const Document& document) : document_(document) {}

    // Copies the old text up to `position`.
    void CopyTo(std::size_t position) {
        out_.append(document_.text.substr(copied_, position - copied_));
        copied_ = position;
    }
    void SkipTo(std::size_t position) { copied_ = position; }
    void Add(std::string_view text) { out_.append(text); }
    // Inserts a whole line before the old text at `position`, ending the line before it first
    // when that is the file's last line and has no line end.
    void InsertLine(std::size_t position, std::string_view text) {
        CopyTo(position);
        if (!out_.empty() && out_.back() != '\n') {
            out_.append(document_.LineEnd());
        }
        out_.append(text);
        out_.append(document_.LineEnd());
    }
    std::string Finish() {
        CopyTo(document_.text.size());
        return std::move(out_);
    }

private:
    const Document& document_;
    std::string out_;
    std::size_t copied_ = 0;
};

std::string RemoveSection(const Document& document, std::string_view section) {
    Editor editor(document);
    for (std::size_t header = document.FindSection(section); header != kNone;) {
        const std::size_t end = document.SectionEnd(header);
        editor.CopyTo(document.lines[header].begin);
        editor.SkipTo(end < document.lines.size() ? document.lines[end].begin
                                                  : document.text.size());
        header = document.FindSection(section, end);
    }
    return editor.Finish();
}

std::string RemoveKey(const Document& document, std::string_view section, std::string_view key) {
    Editor editor(document);
    for (std::size_t header = document.FindSection(section); header != kNone;) {
        const std::size_t end = document.SectionEnd(header);
        for (std::size_t i = header + 1; i < end; ++i) {
            const Line& line = document.lines[i];
            if (line.kind == Kind::Entry && SameName(line.name, key)) {
                editor.CopyTo(line.begin);
                editor.SkipTo(line.next);
            }
        }
        header = document.FindSection(section, end);
    }
    return editor.Finish();
}

std::string SetKey(const Document& document, std::string_view section, std::string_view key,
                   std::string_view value) {
    Editor editor(document);
    const std::size_t header = document.FindSection(section);
    if (header == kNone) {
        const bool hasText = std::any_of(document.lines.begin(), document.lines.end(),
                                         [](const Line& l) { return l.kind != Kind::Blank; });
        editor.CopyTo(document.text.size());
        if (hasText && document.lines.back().kind != Kind::Blank) {
            editor.InsertLine(document.text.size(), ""); // a blank line before the new section
        }
        std::string opening(1, '[');
        opening.append(section).push_back(']');
        editor.InsertLine(document.text.size(), opening);
        editor.InsertLine(document.text.size(), std::string(key) + "=" + Encode(value));
        return editor.Finish();
    }
    if (const std::size_t found = document.FindKey(header, key); found != kNone) {
        // The line keeps its own spelling up to "=" (and the blanks after it, unless the new
        // value is empty) and its line end.
        const Line& line = document.lines[found];
        editor.CopyTo(line.begin + (value.empty() ? line.equals + 1 : line.valueStart));
        editor.Add(Encode(value));
        editor.SkipTo(line.end);
        return editor.Finish();
    }
    std::size_t last = header;
    const std::size_t end = document.SectionEnd(header);
    for (std::size_t i = header + 1; i < end; ++i) {
        if (document.lines[i].kind != Kind::Blank) {
            last = i;
        }
    }
    editor.InsertLine(document.lines[last].next, std::string(key) + "=" + Encode(value));
    return editor.Finish();
}

// Whether a set of `key` to `value` can be written so that it reads back as set.
bool Writable(std::string_view section, std::string_view key, std::string_view value) {
    constexpr std::string_view kBreaks("\0\r\n", 3);
    for (const std::string_view text : {section, key, value}) {
        if (text.find_first_of(kBreaks) != std::string_view::npos) {
            return false;
        }
    }
    const std::string_view name = Trim(key);
    return name.find('=') == std::string_view::npos &&
           (name.empty() || (name.front() != '[' && name.front() != ';'));
}

// A file descriptor, closed when it goes out of scope.
class Fd {
public:
    explicit Fd(int fd) : fd_(fd) {}
    ~Fd() {
        if (fd_ >= 0) {
            ::close(fd_);
        }
    }
    Fd(const Fd&) = delete;
    Fd& operator=(const Fd&) = delete;
    int get() const { return fd_; }
    bool valid() const { return fd_ >= 0; }
    bool Close() {
        const int fd = fd_;
        fd_ = -1;
        return ::close(fd) == 0;
    }

private:
    int fd_;
};

int Open(const std::string& path, int flags, mode_t mode = 0) {
    int fd;
    do {
        fd = ::open(path.c_str(), flags | O_CLOEXEC, mode);
    } while (fd < 0 && errno == EINTR);
    return fd;
}

enum class ReadResult { Read, Missing, Failed };

// Reads the regular file at `path` whole; anything else (a folder, a pipe) fails.
ReadResult ReadWhole(const std::string& path, std::string& content, struct stat* info) {
    // Non-blocking, so that a pipe standing at the name cannot hold the open.
    const Fd fd(Open(path, O_RDONLY | O_NONBLOCK));
    if (!fd.valid()) {
        return errno == ENOENT ? ReadResult::Missing : ReadResult::Failed;
    }
    struct stat status {};
    if (::fstat(fd.get(), &status) != 0 || !S_ISREG(status.st_mode)) {
        return ReadResult::Failed;
    }
    content.clear();
    char chunk[16384];
    for (;;) {
        const ssize_t count = ::read(fd.get(), chunk, sizeof chunk);
        if (count == 0) {
            break;
        }
        if (count < 0) {
            if (errno == EINTR) {
                continue;
            }
            return ReadResult::Failed;
        }
        content.append(chunk, static_cast<std::size_t>(count));
    }
    if (info != nullptr) {
        *info = status;
    }
    return ReadResult::Read;
}

bool WriteAll(int fd, std::string_view data) {
    while (!data.empty()) {
        const ssize_t count = ::write(fd, data.data(), data.size());
        if (count < 0) {
            if (errno == EINTR) {
                continue;
            }
            return false;
        }
        data.remove_prefix(static_cast<std::size_t>(count));
    }
    return true;
}

// Where a write goes: the file (a symbolic link is followed, so that the link stays), its
// folder and the temporary file beside it.
struct Target {
    std::string path;
    std::string folder;
    std::string temp;
};

std::optional<Target> Locate(const std::string& fileName) {
    std::string path = fileName;
    struct stat status {};
    if (::lstat(path.c_str(), &status) == 0 && S_ISLNK(status.st_mode)) {
        char* real = ::realpath(path.c_str(), nullptr);
        if (real == nullptr) {
            return std::nullopt;
        }
        path = real;
        std::free(real);
    }
    const std::size_t slash = path.rfind('/');
    const std::string prefix = slash == std::string::npos ? "" : path.substr(0, slash + 1);
    const std::string name = path.substr(prefix.size());
    if (name.empty() || name == "." || name == "..") {
        return std::nullopt;
    }
    return Target{path, prefix.empty() ? "." : prefix, prefix + "." + name + ".tmp"};
}

// Writes `content` to the temporary file, flushes it and renames it over the target. On
// failure the temporary file is removed and the target is as it was.
bool Replace(const Target& target, std::string_view content, const struct stat* old, int folder) {
    ::unlink(target.temp.c_str()); // left over from a crash; the folder lock is ours
    Fd out(Open(target.temp, O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW, 0666));
    if (!out.valid()) {
        return false;
    }
    bool ok = true;
    if (old != nullptr) {
        // Only root may give the file away; for everyone else it is theirs already.
        [[maybe_unused]] const int owned = ::fchown(out.get(), old->st_uid, old->st_gid);
        ok = ::fchmod(out.get(), old->st_mode & 07777) == 0;
    }
    ok = ok && WriteAll(out.get(), content) && ::fsync(out.get()) == 0;
    ok = out.Close() && ok;
    ok = ok && ::rename(target.temp.c_str(), target.path.c_str()) == 0;
    if (!ok) {
        ::unlink(target.temp.c_str());
        return false;
    }
    ::fsync(folder); // makes the rename itself durable
    return true;
}

} // namespace

std::string GetPrivateProfileString(std::string_view section, std::string_view key,
                                    std::string_view defaultValue, std::size_t bufferSize,
                                    const std::string& fileName) {
    std::string content;
    std::string_view result = defaultValue;
    if (ReadWhole(fileName, content, nullptr) == ReadResult::Read) {
        const Document document(content);
        if (const std::size_t header = document.FindSection(Trim(section)); header != kNone) {
            if (const std::size_t found = document.FindKey(header, Trim(key)); found != kNone) {
                result = Unquote(document.lines[found].value);
            }
        }
    }
    return std::string(result.substr(0, bufferSize == 0 ? 0 : bufferSize - 1));
}

bool WritePrivateProfileString(std::string_view section, std::optional<std::string_view> key,
                               std::optional<std::string_view> value, const std::string& fileName) {
    const bool setting = key.has_value() && value.has_value();
    if (setting && !Writable(section, *key, *value)) {
        return false;
    }
    const std::optional<Target> target = Locate(fileName);
    if (!target) {
        return false;
    }
    // Every running copy writes under this lock on the folder, so no write is lost.
    const Fd folder(Open(target->folder, O_RDONLY | O_DIRECTORY));
    if (!folder.valid()) {
        return false;
    }
    int locked;
    do {
        locked = ::flock(folder.get(), LOCK_EX);
    } while (locked != 0 && errno == EINTR);
    if (locked != 0) {
        return false;
    }

    std::string old;
    struct stat status {};
    const ReadResult read = ReadWhole(target->path, old, &status);
    if (read == ReadResult::Failed) {
        return false;
    }
    if (read == ReadResult::Missing && !setting) {
        return true; // nothing to remove, and no file is made for it
    }
    const Document document(old);
    const std::string updated = !key     ? RemoveSection(document, Trim(section))
                                : !value ? RemoveKey(document, Trim(section), Trim(*key))
                                         : SetKey(document, Trim(section), Trim(*key), *value);
    if (read == ReadResult::Read && updated == old) {
        return true;
    }
    return Replace(*target, updated, read == ReadResult::Read ? &status : nullptr, folder.get());
}

} // namespace platform

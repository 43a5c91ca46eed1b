#pragma once

#include <atomic>
#include <ctime>
#include <memory>
#include <string>
#include <sys/types.h>

// MuPDF's own, declared here so that the layer's users need none of its headers.
struct fz_context;
struct fz_stream;

namespace imaging {

// What tells an unchanged file from a changed one.
struct FileKey {
    std::string path;
    off_t size = 0;
    timespec modified{};

    bool operator==(const FileKey& other) const;
};

// A PDF file held open. Every stream opened on it, on whichever thread, reads the file that was
// opened here, even after another file has taken its name, so that documents opened from it on
// several threads all show the same pages.
class PdfFile {
public:
    // Nothing when no regular file can be opened at `path`.
    static std::shared_ptr<const PdfFile> Open(const std::string& path);
    ~PdfFile();
    PdfFile(const PdfFile&) = delete;
    PdfFile& operator=(const PdfFile&) = delete;

    const FileKey& key() const { return key_; }

    // What the first document parsed from the file found of its page tree: whether it holds
    // just the pages it claims, so that documents parsed from it later need not walk it again.
    enum class PageTree { Unknown, Sound, Repaired };
    PageTree pageTree() const { return pageTree_.load(); }
    void SetPageTree(PageTree found) const { pageTree_.store(found); }

    // A new stream over the whole file with a position of its own. A MuPDF call: it throws
    // with fz_throw, so call it inside fz_try.
    fz_stream* OpenStream(fz_context* context) const;

private:
    PdfFile(int descriptor, FileKey key);

    int descriptor_;
    FileKey key_;
    mutable std::atomic<PageTree> pageTree_{PageTree::Unknown};
};

} // namespace imaging

#pragma once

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

    // A new stream over the whole file with a position of its own. A MuPDF call: it throws
    // with fz_throw, so call it inside fz_try.
    fz_stream* OpenStream(fz_context* context) const;

private:
    PdfFile(int descriptor, FileKey key);

    int descriptor_;
    FileKey key_;
};

} // namespace imaging

#include "imaging/PdfFile.h"

#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <mupdf/fitz.h>
#include <sys/stat.h>
#include <unistd.h>

namespace imaging {

namespace {

// A stream's own state. It reads with pread from a descriptor of its own, so streams on other
// threads never move its position.
struct StreamState {
    int descriptor;
    std::int64_t size;
    unsigned char buffer[16 * 1024];
};

// These are called by MuPDF and may leave by fz_throw, so they hold nothing that needs
// destroying.
int ReadNext(fz_context* context, fz_stream* stream, std::size_t) {
    auto* state = static_cast<StreamState*>(stream->state);
    ssize_t count = 0;
    do {
        count = pread(state->descriptor, state->buffer, sizeof state->buffer, stream->pos);
    } while (count < 0 && errno == EINTR);
    if (count < 0) {
        fz_throw(context, FZ_ERROR_GENERIC, "cannot read the PDF file: %s", std::strerror(errno));
    }
    stream->rp = state->buffer;
    stream->wp = state->buffer + count;
    stream->pos += count;
    return count == 0 ? EOF : *stream->rp++;
}

void Seek(fz_context* context, fz_stream* stream, std::int64_t offset, int whence) {
    auto* state = static_cast<StreamState*>(stream->state);
    std::int64_t position = offset;
    if (whence == SEEK_END) {
        position += state->size;
    } else if (whence == SEEK_CUR) {
        position += stream->pos - (stream->wp - stream->rp);
    }
    if (position < 0) {
        fz_throw(context, FZ_ERROR_GENERIC, "cannot seek before the start of the PDF file");
    }
    stream->pos = position;
    stream->rp = state->buffer;
    stream->wp = state->buffer;
}

void DropState(fz_context* context, void* opaque) {
    auto* state = static_cast<StreamState*>(opaque);
    close(state->descriptor);
    fz_free(context, state);
}

} // namespace

bool FileKey::operator==(const FileKey& other) const {
    return path == other.path && size == other.size && modified.tv_sec == other.modified.tv_sec &&
           modified.tv_nsec == other.modified.tv_nsec;
}

std::shared_ptr<const PdfFile> PdfFile::Open(const std::string& path) {
    // Non-blocking, so that opening a named pipe does not wait for a writer; reading a regular
    // file is the same either way.
    const int descriptor = open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (descriptor < 0) {
        return nullptr;
    }
    struct stat info {};
    if (fstat(descriptor, &info) != 0 || !S_ISREG(info.st_mode)) {
        close(descriptor);
        return nullptr;
    }
    return std::shared_ptr<const PdfFile>(
        new PdfFile(descriptor, FileKey{path, info.st_size, info.st_mtim}));
}

PdfFile::PdfFile(int descriptor, FileKey key) : descriptor_(descriptor), key_(std::move(key)) {
}

PdfFile::~PdfFile() {
    close(descriptor_);
}

fz_stream* PdfFile::OpenStream(fz_context* context) const {
    auto* state = fz_malloc_struct(context, StreamState);
    state->descriptor = fcntl(descriptor_, F_DUPFD_CLOEXEC, 0);
    state->size = key_.size;
    if (state->descriptor < 0) {
        fz_free(context, state);
        fz_throw(context, FZ_ERROR_GENERIC, "cannot open the PDF file again: %s",
                 std::strerror(errno));
    }
    // fz_new_stream drops the state itself when it fails.
    fz_stream* stream = fz_new_stream(context, state, &ReadNext, &DropState);
    stream->seek = &Seek;
    return stream;
}

} // namespace imaging

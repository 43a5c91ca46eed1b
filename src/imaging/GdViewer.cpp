#include "GdViewer.h"

#include "ImageTable.h"
#include "ImagingError.h"
#include "MupdfContext.h"
#include "OperationStatus.h"
#include "PageRender.h"
#include "PdfDocument.h"

#include <optional>
#include <sys/stat.h>

namespace imaging {

namespace {

// What tells an unchanged file from a changed one.
struct FileKey {
    std::string path;
    off_t size = 0;
    timespec modified{};

    bool operator==(const FileKey& other) const {
        return path == other.path && size == other.size &&
               modified.tv_sec == other.modified.tv_sec &&
               modified.tv_nsec == other.modified.tv_nsec;
    }
};

// Nothing for a path where no regular file stands.
std::optional<FileKey> ReadFileKey(const std::string& path) {
    struct stat info {};
    if (stat(path.c_str(), &info) != 0 || !S_ISREG(info.st_mode)) {
        return std::nullopt;
    }
    return FileKey{path, info.st_size, info.st_mtim};
}

struct RenderSettings {
    int dpi = 0;
    int backcolor = 0;

    bool operator==(const RenderSettings&) const = default;
};

Rgb ColourFromBgr(int backcolor) {
    return Rgb{static_cast<unsigned char>(backcolor & 0xFF),
               static_cast<unsigned char>((backcolor >> 8) & 0xFF),
               static_cast<unsigned char>((backcolor >> 16) & 0xFF)};
}

struct CachedDocument {
    FileKey key;
    PdfDocument document;
    // Every open makes page 1 current, and the conversion takes its image after each open
    // before it shows the page it wants; keeping that image spares a render per open.
    std::optional<Image> firstPage;
    RenderSettings firstPageSettings;
};

} // namespace

struct GdViewer::State {
    // Declared first: the document is made with this context and must be dropped before it.
    MupdfContext context;
    std::unique_ptr<CachedDocument> cached;
    bool open = false;
    std::int32_t currentPage = 0;
    ImageTableEntry shownImage;
    std::int32_t status = kStatusOk;

    void RequireOpen() const {
        if (!open) {
            throw ImagingError("no document is open");
        }
    }

    Image CurrentPageImage(const RenderSettings& settings) {
        if (currentPage == 1 && cached->firstPage && cached->firstPageSettings == settings) {
            return *cached->firstPage;
        }
        Bitmap bitmap = RenderPage(context.get(), cached->document.get(), currentPage - 1,
                                   settings.dpi, ColourFromBgr(settings.backcolor));
        const auto dpi = static_cast<float>(settings.dpi);
        Image image{std::make_shared<const Bitmap>(std::move(bitmap)), dpi, dpi};
        if (currentPage == 1) {
            cached->firstPage = image;
            cached->firstPageSettings = settings;
        }
        return image;
    }
};

GdViewer::GdViewer() : state_(std::make_unique<State>()) {
}
GdViewer::~GdViewer() = default;

void GdViewer::OpenFile(const std::string& path) {
    State& state = *state_;
    state.shownImage.reset();
    state.open = false;
    state.currentPage = 0;
    state.status = kStatusFailed;

    const std::optional<FileKey> key = ReadFileKey(path);
    if (!key) {
        state.cached.reset();
        return;
    }
    if (!state.cached || !(state.cached->key == *key)) {
        // The old document goes before the new one is parsed, so only one is held at a time.
        state.cached.reset();
        try {
            state.cached = std::make_unique<CachedDocument>(
                CachedDocument{*key, PdfDocument(state.context.get(), path), {}, {}});
        } catch (const ImagingError&) {
            return;
        }
    }
    state.open = true;
    state.currentPage = 1;
    state.status = kStatusOk;
}

std::int32_t GdViewer::PageCount() const {
    return state_->open ? state_->cached->document.PageCount() : 0;
}

void GdViewer::ShowPage(std::int32_t page) {
    const StatusUpdate update(state_->status);
    state_->RequireOpen();
    if (page < 1 || page > PageCount()) {
        throw ImagingError("the document has no page " + std::to_string(page));
    }
    if (page != state_->currentPage) {
        state_->shownImage.reset();
        state_->currentPage = page;
    }
}

std::int32_t GdViewer::ImageHandle() {
    const StatusUpdate update(state_->status);
    state_->RequireOpen();
    if (state_->shownImage.handle() == 0) {
        state_->shownImage =
            ImageTableEntry(state_->CurrentPageImage(RenderSettings{pdfdpirendering, backcolor}));
    }
    return state_->shownImage.handle();
}

std::int32_t GdViewer::Status() const {
    return state_->status;
}

void GdViewer::CloseDocument() {
    const StatusUpdate update(state_->status);
    state_->open = false;
    state_->currentPage = 0;
}

void GdViewer::Clear() {
    const StatusUpdate update(state_->status);
    state_->shownImage.reset();
}

} // namespace imaging

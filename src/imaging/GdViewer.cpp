#include "imaging/GdViewer.h"

#include "imaging/ImageTable.h"
#include "imaging/ImagingError.h"
#include "imaging/MemoryBudget.h"
#include "imaging/MupdfContext.h"
#include "imaging/OperationStatus.h"
#include "imaging/PdfDocument.h"
#include "imaging/PdfFile.h"
#include "imaging/Processors.h"
#include "imaging/RenderAhead.h"

#include <algorithm>
#include <optional>

namespace imaging {

namespace {

// Pages rendered ahead beyond one for each worker: enough that a worker finds a page to render
// while the caller takes the pages already rendered; their memory is bounded on its own.
constexpr int kExtraPagesAhead = 2;
// With few workers, a page that takes long to draw would leave the others with nothing to do
// once they had drawn the few pages after it.
constexpr int kFewestPagesAhead = 6;

int PagesAhead(unsigned workers) {
    return std::max(static_cast<int>(workers) + kExtraPagesAhead, kFewestPagesAhead);
}

// The viewer parses a document only to count its pages; the workers render them.
constexpr std::size_t kViewerStoreBytes = 1u << 20;

// The pages of a file, counted by parsing it; the parsed document is not kept.
int CountPages(fz_context* context, const PdfFile& file) {
    return PdfDocument(context, file).PageCount();
}

struct CachedDocument {
    std::shared_ptr<const PdfFile> file;
    int pageCount = 0;
    // Every open makes page 1 current, and the conversion takes its image after each open
    // before it shows the page it wants; keeping that image spares a render per open.
    std::optional<Image> firstPage;
    RenderSettings firstPageSettings;
};

} // namespace

struct GdViewer::State {
    MupdfContext context{kViewerStoreBytes};
    std::unique_ptr<CachedDocument> cached;
    // Started with the first page asked for.
    std::optional<RenderAhead> renderer;
    bool open = false;
    std::int32_t currentPage = 0;
    ImageTableEntry shownImage;
    std::int32_t status = kStatusOk;
    WhileWaiting whileWaiting;

    void RequireOpen() const {
        if (!open) {
            throw ImagingError("no document is open");
        }
    }

    void DropDocument() {
        cached.reset();
        if (renderer) {
            renderer->Forget();
        }
    }

    Image Render(const RenderSettings& settings) {
        if (!renderer) {
            const unsigned workers = PageDrawingThreads();
            const MemoryBudget& budget = MemoryBudget::ThisMachine();
            renderer.emplace(workers,
                             AheadLimits{PagesAhead(workers), budget.pagesAhead,
                                         budget.largestWholePage, budget.keptBuffers, budget.band});
        }
        return renderer->Page(cached->file, cached->pageCount, settings, currentPage, whileWaiting);
    }

    Image CurrentPageImage(const RenderSettings& settings) {
        if (currentPage == 1 && cached->firstPage && cached->firstPageSettings == settings) {
            return *cached->firstPage;
        }
        Image image = Render(settings);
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

    const std::shared_ptr<const PdfFile> file = PdfFile::Open(path);
    if (!file) {
        state.DropDocument();
        return;
    }
    if (!state.cached || !(state.cached->file->key() == file->key())) {
        // The old document goes before the new one is parsed, so only one is held at a time.
        state.DropDocument();
        try {
            state.cached = std::make_unique<CachedDocument>(
                CachedDocument{file, CountPages(state.context.get(), *file), {}, {}});
        } catch (const ImagingError&) {
            return;
        }
    }
    state.open = true;
    state.currentPage = 1;
    state.status = kStatusOk;
}

std::int32_t GdViewer::PageCount() const {
    return state_->open ? state_->cached->pageCount : 0;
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

void GdViewer::SetWhileWaiting(WhileWaiting whileWaiting) {
    state_->whileWaiting = std::move(whileWaiting);
}

} // namespace imaging

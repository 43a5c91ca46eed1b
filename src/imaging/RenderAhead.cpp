#include "RenderAhead.h"

#include "ImagingError.h"
#include "PageRender.h"

#include <algorithm>
#include <optional>
#include <string>

namespace imaging {

namespace {

// Each worker's store holds the fonts and images of the pages it renders; more would keep what
// is seldom used again while memory grows with the pages.
constexpr std::size_t kWorkerStoreBytes = 4u << 20;

Rgb ColourFromBgr(int backcolor) {
    return Rgb{static_cast<unsigned char>(backcolor & 0xFF),
               static_cast<unsigned char>((backcolor >> 8) & 0xFF),
               static_cast<unsigned char>((backcolor >> 16) & 0xFF)};
}

} // namespace

struct RenderAhead::Task {
    std::shared_ptr<const PdfFile> file;
    RenderSettings settings;
    int page = 0;
    std::uint64_t ticket = 0;
};

namespace {

// Never throws: a page that cannot be rendered gives its error text.
std::optional<Image> Render(PageWorker& worker, const std::shared_ptr<const PdfFile>& file,
                            RenderSettings settings, int page, BitmapPool& bitmaps,
                            std::string& error) noexcept {
    try {
        Bitmap bitmap = worker.Render(file, page - 1, settings.dpi,
                                      ColourFromBgr(settings.backcolor), bitmaps.Take());
        const auto dpi = static_cast<float>(settings.dpi);
        return Image{bitmaps.Share(std::move(bitmap)), dpi, dpi};
    } catch (const std::exception& failure) {
        error = failure.what();
        return std::nullopt;
    }
}

} // namespace

RenderAhead::RenderAhead(unsigned workers, int pagesAhead)
    : pagesAhead_(std::max(pagesAhead, 1)),
      // Room for every buffer in use: the pages held here and about as many again on their way
      // to their files. Keeping them costs no more memory than they took at their peak.
      bitmaps_(BitmapPool::Create(2 * static_cast<std::size_t>(pagesAhead_))) {
    // A context for each worker rather than clones of one: clones share MuPDF's allocator,
    // FreeType and glyph cache locks, which the workers then spend their time waiting for,
    // while nothing in a shared store would be shared, each worker having its own document.
    for (unsigned i = 0; i < std::max(workers, 1u); ++i) {
        pageWorkers_.push_back(std::make_unique<PageWorker>(kWorkerStoreBytes));
    }
    for (const auto& pageWorker : pageWorkers_) {
        workers_.emplace_back(
            [this, &own = *pageWorker](std::stop_token stop) { Work(stop, own); });
    }
}

RenderAhead::~RenderAhead() = default;

Image RenderAhead::Page(const std::shared_ptr<const PdfFile>& file, int pageCount,
                        RenderSettings settings, int page, const WhileWaiting& whileWaiting) {
    std::unique_lock lock(mutex_);
    if (file_ != file || !(settings_ == settings)) {
        slots_.clear();
        file_ = file;
        settings_ = settings;
    }
    // The page asked for is always among them, even past a page count that is wrong.
    const int last = std::max(page, static_cast<int>(std::min<std::int64_t>(
                                        pageCount, std::int64_t{page} + pagesAhead_ - 1)));
    std::erase_if(slots_, [&](const auto& slot) { return slot.first < page || slot.first > last; });
    for (int wanted = page; wanted <= last; ++wanted) {
        if (!slots_.contains(wanted)) {
            slots_.emplace(wanted, Slot{++lastTicket_, Slot::State::Waiting, {}, {}});
        }
    }
    pageWaiting_.notify_all();

    // The caller's events are handled while it waits; should one of them drop the page, the
    // wait ends.
    Slots::iterator wanted;
    WaitAnswering(
        lock, pageRendered_,
        [&] {
            wanted = slots_.find(page);
            return wanted == slots_.end() || wanted->second.state == Slot::State::Rendered;
        },
        whileWaiting);
    if (wanted == slots_.end()) {
        throw ImagingError("the page was dropped while it was awaited");
    }
    Slot slot = std::move(wanted->second);
    slots_.erase(wanted);
    lock.unlock();
    if (!slot.image) {
        throw ImagingError(slot.error);
    }
    return std::move(*slot.image);
}

void RenderAhead::Forget() {
    const std::lock_guard lock(mutex_);
    slots_.clear();
    file_.reset();
}

RenderAhead::Slots::iterator RenderAhead::NextWaiting() {
    // The lowest page first: it is the next one to be asked for.
    return std::find_if(slots_.begin(), slots_.end(),
                        [](const auto& slot) { return slot.second.state == Slot::State::Waiting; });
}

void RenderAhead::Work(std::stop_token stop, PageWorker& pageWorker) {
    std::unique_lock lock(mutex_);
    for (;;) {
        Slots::iterator next;
        const bool waiting =
            pageWaiting_.wait(lock, stop, [&] { return (next = NextWaiting()) != slots_.end(); });
        // Stopping leaves the pages still waiting: nobody will ask for them.
        if (!waiting || stop.stop_requested()) {
            return;
        }
        next->second.state = Slot::State::Rendering;
        const Task task{file_, settings_, next->first, next->second.ticket};
        lock.unlock();
        std::string error;
        std::optional<Image> image =
            Render(pageWorker, task.file, task.settings, task.page, *bitmaps_, error);
        lock.lock();
        Finish(task, Slot{task.ticket, Slot::State::Rendered, std::move(image), std::move(error)});
    }
}

void RenderAhead::Finish(const Task& task, Slot&& rendered) {
    const auto slot = slots_.find(task.page);
    // A page dropped meanwhile is thrown away.
    if (slot != slots_.end() && slot->second.ticket == task.ticket) {
        slot->second = std::move(rendered);
        pageRendered_.notify_all();
    }
}

} // namespace imaging

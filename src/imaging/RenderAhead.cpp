#include "imaging/RenderAhead.h"

#include "imaging/ImagingError.h"
#include "imaging/PageRender.h"

#include <algorithm>
#include <optional>
#include <string>

namespace imaging {

namespace {

// Each worker's store holds the fonts and images of the pages it renders; more would keep what
// is seldom used again while memory grows with the pages.
constexpr std::size_t kWorkerStoreBytes = 2u << 20;

Rgb ColourFromBgr(int backcolor) {
    return Rgb{static_cast<unsigned char>(backcolor & 0xFF),
               static_cast<unsigned char>((backcolor >> 8) & 0xFF),
               static_cast<unsigned char>((backcolor >> 16) & 0xFF)};
}

AheadLimits AtLeastOnePage(AheadLimits limits) {
    limits.pages = std::max(limits.pages, 1);
    return limits;
}

} // namespace

struct RenderAhead::Task {
    std::shared_ptr<const PdfFile> file;
    RenderSettings settings;
    int page = 0;
    std::uint64_t ticket = 0;
};

RenderAhead::RenderAhead(unsigned workers, AheadLimits limits)
    : limits_(AtLeastOnePage(limits)), bitmaps_(BitmapPool::Create(limits.keptBuffers)) {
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
        while (!slots_.empty()) {
            Erase(slots_.begin());
        }
        file_ = file;
        settings_ = settings;
    }
    // The page asked for is always among them, even past a page count that is wrong.
    const int last = std::max(page, static_cast<int>(std::min<std::int64_t>(
                                        pageCount, std::int64_t{page} + limits_.pages - 1)));
    for (auto slot = slots_.begin(); slot != slots_.end();) {
        const auto next = std::next(slot);
        if (slot->first < page || slot->first > last) {
            Erase(slot);
        }
        slot = next;
    }
    for (int wanted = page; wanted <= last; ++wanted) {
        if (!slots_.contains(wanted)) {
            slots_.emplace(wanted, Slot{++lastTicket_, Slot::State::Waiting, {}, {}, 0});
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
    Erase(wanted);
    lock.unlock();
    if (!slot.image) {
        throw ImagingError(slot.error);
    }
    return std::move(*slot.image);
}

void RenderAhead::Forget() {
    const std::lock_guard lock(mutex_);
    while (!slots_.empty()) {
        Erase(slots_.begin());
    }
    file_.reset();
}

void RenderAhead::Erase(Slots::iterator slot) {
    aheadBytes_ -= slot->second.bytes;
    slots_.erase(slot);
    // A worker may be waiting for the memory, or for the page asked for to change.
    pageWaiting_.notify_all();
}

RenderAhead::Slots::iterator RenderAhead::NextWaiting() {
    // The lowest page first: it is the next one to be asked for.
    return std::find_if(slots_.begin(), slots_.end(),
                        [](const auto& slot) { return slot.second.state == Slot::State::Waiting; });
}

bool RenderAhead::Wanted(const Task& task) const {
    const auto slot = slots_.find(task.page);
    return slot != slots_.end() && slot->second.ticket == task.ticket;
}

RenderAhead::Room RenderAhead::MakeRoom(const Task& task, std::size_t bytes, std::stop_token stop) {
    std::unique_lock lock(mutex_);
    const auto decide = [&]() -> std::optional<Room> {
        if (!Wanted(task)) {
            return Room::Dropped;
        }
        // The page asked for, or next to be, never waits: nothing taken later could free
        // memory for it.
        if (slots_.begin()->first == task.page || aheadBytes_ + bytes <= limits_.bytes) {
            return Room::Made;
        }
        // A lower page waiting for a worker goes first, or every worker could be waiting here
        // for memory held by pages after it.
        const auto waiting = NextWaiting();
        if (waiting != slots_.end() && waiting->first < task.page) {
            return Room::GaveWay;
        }
        return std::nullopt;
    };
    std::optional<Room> room;
    pageWaiting_.wait(lock, stop, [&] { return (room = decide()).has_value(); });
    if (!room) {
        return Room::Dropped;
    }
    if (*room == Room::Made) {
        aheadBytes_ += bytes;
    }
    return *room;
}

RenderAhead::Slot RenderAhead::Render(const Task& task, PageWorker& pageWorker,
                                      std::stop_token stop) noexcept {
    Slot rendered{task.ticket, Slot::State::Rendered, {}, {}, 0};
    try {
        const PageWorker::Size size = pageWorker.Load(task.file, task.page - 1, task.settings.dpi);
        const std::size_t bytes =
            static_cast<std::size_t>(size.width) * static_cast<std::size_t>(size.height) * 3;
        const Rgb background = ColourFromBgr(task.settings.backcolor);
        const auto dpi = static_cast<float>(task.settings.dpi);
        if (bytes > limits_.largestWholePage) {
            rendered.image = Image{nullptr,
                                   std::make_shared<const PageDrawing>(
                                       PageDrawing{task.file, task.page - 1, task.settings.dpi,
                                                   background, size.width, size.height}),
                                   dpi, dpi};
            return rendered;
        }
        switch (MakeRoom(task, bytes, stop)) {
        case Room::Made:
            break;
        case Room::GaveWay:
            rendered.state = Slot::State::Waiting;
            return rendered;
        case Room::Dropped:
            return rendered;
        }
        rendered.bytes = bytes;
        Bitmap bitmap = pageWorker.Render(background, limits_.band, bitmaps_->Take(bytes));
        rendered.image = Image{bitmaps_->Share(std::move(bitmap)), nullptr, dpi, dpi};
    } catch (const std::exception& failure) {
        rendered.image.reset();
        rendered.error = failure.what();
    }
    return rendered;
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
        Slot rendered = Render(task, pageWorker, stop);
        lock.lock();
        Finish(task, std::move(rendered));
    }
}

void RenderAhead::Finish(const Task& task, Slot&& rendered) {
    const auto slot = slots_.find(task.page);
    if (slot != slots_.end() && slot->second.ticket == task.ticket) {
        // Rendered, or given back to wait for a worker.
        slot->second = std::move(rendered);
        pageRendered_.notify_all();
    } else {
        // A page dropped meanwhile is thrown away.
        aheadBytes_ -= rendered.bytes;
    }
    pageWaiting_.notify_all();
}

} // namespace imaging

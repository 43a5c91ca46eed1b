#include "imaging/PageWorker.h"

#include "imaging/ImagingError.h"
#include "imaging/MupdfContext.h"
#include "imaging/PageRender.h"
#include "imaging/PageTimeLimit.h"
#include "imaging/PdfDocument.h"

#include <atomic>
#include <condition_variable>
#include <exception>
#include <malloc.h>
#include <mutex>
#include <optional>

namespace imaging {

namespace {

std::atomic<std::chrono::milliseconds::rep> pageTimeLimit{kDefaultPageTimeLimit.count()};

// How long a page asked to stop may take to end before its thread is let go: MuPDF looks at its
// abort flag between drawing operations, which take far less.
constexpr std::chrono::milliseconds kStopGrace{1000};

// A document keeps every object it has read; opened afresh once the memory its worker holds has
// grown by this much since it was opened, it stays small however long the file, at the cost of
// parsing it again. Measured from the opening, not as a total, so that a file whose cross-
// reference table alone is larger is not opened again for every page.
constexpr std::size_t kDocumentGrowthBytes = 4u << 20;

// Every this many documents dropped, by any worker, the memory freed is handed back to the
// system rather than left in the allocator's free lists, where long runs on many threads pile it
// up. Not at every drop: the pages handed back are faulted in again as they are reused, which
// at every drop took longer than the drawing itself.
constexpr int kDocumentsPerTrim = 8;

void ReturnFreeMemoryNowAndThen() {
    static std::atomic<int> dropped{0};
    if (++dropped % kDocumentsPerTrim != 0) {
        return;
    }
#ifndef __SANITIZE_ADDRESS__ // AddressSanitizer's allocator keeps no free lists to trim
    malloc_trim(0);
#endif
}

} // namespace

void SetPageTimeLimit(std::chrono::milliseconds limit) {
    pageTimeLimit = limit.count();
}

std::chrono::milliseconds PageTimeLimit() {
    return std::chrono::milliseconds(pageTimeLimit.load());
}

// What the worker and its thread share. The thread keeps it alive, so that a thread let go still
// has its context, document and page until it ends. A job touches nothing else.
struct PageWorker::Shared {
    explicit Shared(std::size_t storeBytes) : context(storeBytes) {}

    // Only the thread uses these. The document is made with the context and goes before it, the
    // page before the document.
    MupdfContext context;
    std::shared_ptr<const PdfFile> file;
    std::optional<PdfDocument> document;
    // What the context held once the document was opened.
    std::size_t heldAtOpen = 0;
    std::optional<LoadedPage> page;

    std::mutex mutex;
    std::condition_variable changed;
    Job job;
    RenderLimits limits;
    bool done = false;
    std::exception_ptr error;
    // What a job gives.
    Size size;
    std::optional<Bitmap> bitmap;
    // A band drawn, until the caller has taken it.
    const Bitmap* band = nullptr;
    // Set when the owner no longer waits for this thread.
    bool letGo = false;

    void LoadPage(const std::shared_ptr<const PdfFile>& pageFile, int index, int dpi) {
        page.reset();
        if (!document || file != pageFile || context.Held() > heldAtOpen + kDocumentGrowthBytes) {
            // The old document goes first, so a thread holds one at a time.
            if (document) {
                document.reset();
                // Cached glyphs keep the old document's fonts alive, and are never drawn again.
                fz_purge_glyph_cache(context.get());
                ReturnFreeMemoryNowAndThen();
            }
            file = pageFile;
            document.emplace(context.get(), *file);
            heldAtOpen = context.Held();
        }
        context.TakeBudgetRefusal();
        page.emplace(context.get(), document->get(), index, dpi);
        size = Size{page->width(), page->height()};
    }

    const LoadedPage& Page() const {
        if (!page) {
            throw ImagingError("no page is loaded");
        }
        return *page;
    }

    // MuPDF carries on after some allocations fail, leaving out what it could not draw.
    void RequireWithinBudget() {
        if (context.TakeBudgetRefusal()) {
            throw ImagingError("drawing the page needs more memory than it may take");
        }
    }

    // Hands `drawn` to the caller and waits until it has been taken.
    void HandOver(const Bitmap& drawn) {
        RequireWithinBudget();
        std::unique_lock lock(mutex);
        band = &drawn;
        changed.notify_all();
        changed.wait(lock, [&] { return band == nullptr || letGo || limits.Abandoned(); });
        band = nullptr;
        if (letGo || limits.Abandoned()) {
            throw PageTookTooLong();
        }
    }

    static void Run(const std::shared_ptr<Shared>& self) {
        std::unique_lock lock(self->mutex);
        for (;;) {
            self->changed.wait(lock, [&] { return self->job || self->letGo; });
            if (self->letGo) {
                return;
            }
            Job job = std::move(self->job);
            self->job = nullptr;
            lock.unlock();
            std::exception_ptr error;
            try {
                job(*self);
            } catch (...) {
                error = std::current_exception();
            }
            lock.lock();
            self->error = error;
            self->done = true;
            self->changed.notify_all();
        }
    }
};

PageWorker::PageWorker(std::size_t storeBytes) : storeBytes_(storeBytes) {
    Start();
}

PageWorker::~PageWorker() {
    {
        const std::lock_guard lock(shared_->mutex);
        shared_->letGo = true;
    }
    shared_->changed.notify_all();
    if (thread_.joinable()) {
        thread_.join();
    }
}

void PageWorker::Start() {
    shared_ = std::make_shared<Shared>(storeBytes_);
    thread_ = std::thread([shared = shared_] { Shared::Run(shared); });
}

void PageWorker::LetGo() {
    {
        const std::lock_guard lock(shared_->mutex);
        shared_->letGo = true;
    }
    shared_->changed.notify_all();
    thread_.detach();
    Start();
}

PageWorker::Size PageWorker::Load(const std::shared_ptr<const PdfFile>& file, int index, int dpi) {
    pageTime_ = {};
    Run([file, index, dpi](Shared& shared) { shared.LoadPage(file, index, dpi); });
    return shared_->size;
}

Bitmap PageWorker::Render(Rgb background, std::size_t bandBytes,
                          std::vector<unsigned char> buffer) {
    Run([background, bandBytes, buffer = std::move(buffer)](Shared& shared) mutable {
        shared.bitmap =
            shared.Page().Render(background, bandBytes, std::move(buffer), &shared.limits);
        shared.RequireWithinBudget();
    });
    Bitmap bitmap = std::move(*shared_->bitmap);
    shared_->bitmap.reset();
    return bitmap;
}

void PageWorker::RenderInBands(Rgb background, std::size_t bandBytes,
                               const std::function<void(const Bitmap& band)>& take) {
    Run(
        [background, bandBytes](Shared& shared) {
            shared.Page().RenderInBands(
                background, bandBytes, [&](const Bitmap& band) { shared.HandOver(band); },
                &shared.limits);
            shared.RequireWithinBudget();
        },
        take);
}

void PageWorker::Run(Job job, const std::function<void(const Bitmap& band)>& take) {
    using Clock = std::chrono::steady_clock;
    Shared& shared = *shared_;
    std::unique_lock lock(shared.mutex);
    shared.limits = RenderLimits{};
    shared.job = std::move(job);
    shared.done = false;
    shared.error = nullptr;
    shared.changed.notify_all();

    const auto done = [&] { return shared.done; };
    // Asks the job to stop; false, with the thread let go, when it does not end soon after.
    const auto stop = [&] {
        shared.limits.Abandon();
        shared.changed.notify_all();
        if (shared.changed.wait_for(lock, kStopGrace, done)) {
            return true;
        }
        lock.unlock();
        LetGo();
        return false;
    };

    Clock::time_point started = Clock::now();
    for (;;) {
        const Clock::time_point deadline = started + (PageTimeLimit() - pageTime_);
        if (!shared.changed.wait_until(lock, deadline,
                                       [&] { return shared.done || shared.band; })) {
            if (!stop()) {
                throw PageTookTooLong();
            }
        }
        if (shared.done) {
            break;
        }
        // The time the caller takes over a band is not the page's.
        pageTime_ += Clock::now() - started;
        const Bitmap& band = *shared.band;
        lock.unlock();
        try {
            take(band);
        } catch (...) {
            lock.lock();
            stop();
            throw;
        }
        lock.lock();
        started = Clock::now();
        shared.band = nullptr;
        shared.changed.notify_all();
    }
    pageTime_ += Clock::now() - started;
    if (shared.error) {
        std::rethrow_exception(shared.error);
    }
}

} // namespace imaging

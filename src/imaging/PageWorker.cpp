#include "PageWorker.h"

#include "ImagingError.h"
#include "MupdfContext.h"
#include "PageTimeLimit.h"
#include "PdfDocument.h"

#include <atomic>
#include <condition_variable>
#include <exception>
#include <mutex>
#include <optional>
#include <string>

namespace imaging {

namespace {

std::atomic<std::chrono::milliseconds::rep> pageTimeLimit{kDefaultPageTimeLimit.count()};

// How long a page asked to stop may take to end before its thread is let go: MuPDF looks at its
// abort flag between drawing operations, which take far less.
constexpr std::chrono::milliseconds kStopGrace{1000};

struct Job {
    std::shared_ptr<const PdfFile> file;
    int index = 0;
    int dpi = 0;
    Rgb background;
    std::vector<unsigned char> buffer;
};

} // namespace

void SetPageTimeLimit(std::chrono::milliseconds limit) {
    pageTimeLimit = limit.count();
}

std::chrono::milliseconds PageTimeLimit() {
    return std::chrono::milliseconds(pageTimeLimit.load());
}

// What the worker and its thread share. The thread keeps it alive, so that a thread let go still
// has its context and document until it ends.
struct PageWorker::Shared {
    explicit Shared(std::size_t storeBytes) : context(storeBytes) {}

    // Only the thread uses the context and the document, which is made with the context and
    // goes before it.
    MupdfContext context;
    std::shared_ptr<const PdfFile> file;
    std::optional<PdfDocument> document;

    std::mutex mutex;
    std::condition_variable changed;
    std::optional<Job> job;
    RenderLimits limits;
    bool done = false;
    std::optional<Bitmap> bitmap;
    std::string error;
    // Set when the owner no longer waits for this thread.
    bool letGo = false;

    Bitmap RenderJob(Job& job) {
        if (!document || file != job.file) {
            // The old document goes first, so a thread holds one at a time.
            document.reset();
            file = job.file;
            document.emplace(context.get(), *file);
        }
        return RenderPage(context.get(), document->get(), job.index, job.dpi, job.background,
                          std::move(job.buffer), &limits);
    }

    static void Run(const std::shared_ptr<Shared>& self) {
        std::unique_lock lock(self->mutex);
        for (;;) {
            self->changed.wait(lock, [&] { return self->job || self->letGo; });
            if (self->letGo) {
                return;
            }
            Job job = std::move(*self->job);
            self->job.reset();
            lock.unlock();
            std::optional<Bitmap> bitmap;
            std::string error;
            try {
                bitmap = self->RenderJob(job);
            } catch (const std::exception& failure) {
                error = failure.what();
            }
            lock.lock();
            self->bitmap = std::move(bitmap);
            self->error = std::move(error);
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
    thread_.detach();
    Start();
}

Bitmap PageWorker::Render(const std::shared_ptr<const PdfFile>& file, int index, int dpi,
                          Rgb background, std::vector<unsigned char> buffer) {
    Shared& shared = *shared_;
    std::unique_lock lock(shared.mutex);
    shared.limits = RenderLimits{std::chrono::steady_clock::now() + PageTimeLimit()};
    shared.job = Job{file, index, dpi, background, std::move(buffer)};
    shared.done = false;
    shared.changed.notify_all();

    const auto done = [&] { return shared.done; };
    if (!shared.changed.wait_until(lock, shared.limits.deadline, done)) {
        shared.limits.Abandon();
        if (!shared.changed.wait_for(lock, kStopGrace, done)) {
            lock.unlock();
            LetGo();
            throw ImagingError("the page took too long to draw");
        }
    }
    std::optional<Bitmap> bitmap = std::move(shared.bitmap);
    if (!bitmap) {
        throw ImagingError(shared.error);
    }
    return std::move(*bitmap);
}

} // namespace imaging

#pragma once

#include "imaging/BitmapPool.h"
#include "imaging/Image.h"
#include "imaging/PageWorker.h"
#include "imaging/PdfFile.h"
#include "imaging/WhileWaiting.h"

#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <stop_token>
#include <string>
#include <thread>
#include <vector>

namespace imaging {

// How pages are rendered: the resolution in dots per inch and the background colour
// (0x00BBGGRR).
struct RenderSettings {
    int dpi = 0;
    int backcolor = 0;

    bool operator==(const RenderSettings&) const = default;
};

// How much the pages rendered ahead may take.
struct AheadLimits {
    // Pages rendered, being rendered or waiting.
    int pages = 1;
    // The page images rendered or being rendered; the page asked for, or next to be, is always
    // rendered.
    std::size_t bytes = 0;
    // The largest page image rendered whole; a larger page is handed over as a PageDrawing, to
    // be drawn band by band as it is saved.
    std::size_t largestWholePage = 0;
    // Page buffers kept for the next pages.
    std::size_t keptBuffers = 0;
    // The memory of the bands a page is drawn in (see LoadedPage).
    std::size_t band = 0;
};

// Renders the pages of a PDF file on worker threads, each with a MuPDF context of its own and
// its own document opened from the file, each page within the page time limit (PageWorker).
// Asked for a page, it also starts on the pages after it, so that they are ready by the time
// they are asked for, within its limits. It renders only: what becomes of a page is up to the
// caller.
class RenderAhead {
public:
    // Starts `workers` threads. Throws ImagingError when MuPDF cannot set up their contexts.
    RenderAhead(unsigned workers, AheadLimits limits);
    ~RenderAhead();
    RenderAhead(const RenderAhead&) = delete;
    RenderAhead& operator=(const RenderAhead&) = delete;

    // The image of page `page` (from 1 to `pageCount`, the pages of the document in `file`),
    // waiting until a worker has rendered it, calling `whileWaiting` meanwhile. Pages held from
    // another file or with other settings are dropped. Throws ImagingError when the page cannot
    // be rendered.
    Image Page(const std::shared_ptr<const PdfFile>& file, int pageCount, RenderSettings settings,
               int page, const WhileWaiting& whileWaiting = {});

    // Drops every page held, so that nothing of the last file is kept.
    void Forget();

private:
    // A page wanted now.
    struct Slot {
        enum class State { Waiting, Rendering, Rendered };

        // Tells this request for the page from an earlier one that was dropped while rendering.
        std::uint64_t ticket = 0;
        State state = State::Waiting;
        std::optional<Image> image;
        std::string error;
        // The memory its image takes, counted in aheadBytes_.
        std::size_t bytes = 0;
    };
    struct Task;
    using Slots = std::map<int, Slot>;
    enum class Room { Made, GaveWay, Dropped };

    void Work(std::stop_token stop, PageWorker& pageWorker);
    Slot Render(const Task& task, PageWorker& pageWorker, std::stop_token stop) noexcept;
    Room MakeRoom(const Task& task, std::size_t bytes, std::stop_token stop);
    void Finish(const Task& task, Slot&& rendered);
    Slots::iterator NextWaiting();
    bool Wanted(const Task& task) const;
    void Erase(Slots::iterator slot);

    std::mutex mutex_;
    std::condition_variable_any pageWaiting_;
    std::condition_variable pageRendered_;
    std::shared_ptr<const PdfFile> file_;
    RenderSettings settings_;
    // The pages wanted now, by page number.
    Slots slots_;
    std::uint64_t lastTicket_ = 0;
    // The memory of the page images rendered or being rendered.
    std::size_t aheadBytes_ = 0;
    const AheadLimits limits_;
    const std::shared_ptr<BitmapPool> bitmaps_;

    std::vector<std::unique_ptr<PageWorker>> pageWorkers_;
    // Last, so that the workers have stopped before anything they use goes.
    std::vector<std::jthread> workers_;
};

} // namespace imaging

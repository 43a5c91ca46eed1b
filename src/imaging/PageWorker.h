#pragma once

#include "imaging/Image.h"
#include "imaging/PdfFile.h"

#include <chrono>
#include <cstddef>
#include <functional>
#include <memory>
#include <thread>
#include <vector>

namespace imaging {

// Loads and draws pages one at a time on a thread of its own, with a MuPDF context and a
// document of its own, each page within the page time limit (PageTimeLimit.h). At the limit
// MuPDF is asked to stop; a drawing that goes on all the same (MuPDF repeats a tiling pattern
// without looking at its abort flag) is left to end on its thread, which is let go with its
// context and document, and a new thread takes the next pages. So a page never holds its caller
// much beyond the limit. The time a page waits between its calls, or for its caller to take a
// band, does not count.
class PageWorker {
public:
    // The thread's store of decoded fonts and images holds at most `storeBytes`. Throws
    // ImagingError when MuPDF cannot set up a context.
    explicit PageWorker(std::size_t storeBytes);
    ~PageWorker();
    PageWorker(const PageWorker&) = delete;
    PageWorker& operator=(const PageWorker&) = delete;

    struct Size {
        int width = 0;
        int height = 0;
    };

    // Loads page `index` (from 0) of the PDF document in `file` at `dpi`, as LoadedPage does,
    // to be drawn by the calls below, and tells the size of its image. Throws ImagingError when
    // the page cannot be loaded or took too long.
    Size Load(const std::shared_ptr<const PdfFile>& file, int index, int dpi);

    // The page loaded, drawn whole as LoadedPage::Render draws it. Throws ImagingError when it
    // cannot be drawn, needs more memory than MuPDF's budget allows, or took too long.
    Bitmap Render(Rgb background, std::size_t bandBytes, std::vector<unsigned char> buffer);

    // The page loaded, drawn band by band as LoadedPage::RenderInBands draws it, each band
    // handed to `take` on the caller's thread. Throws as Render does, and what `take` throws.
    void RenderInBands(Rgb background, std::size_t bandBytes,
                       const std::function<void(const Bitmap& band)>& take);

private:
    struct Shared;
    using Job = std::function<void(Shared& shared)>;

    void Run(Job job, const std::function<void(const Bitmap& band)>& take = {});
    void Start();
    void LetGo();

    const std::size_t storeBytes_;
    std::shared_ptr<Shared> shared_;
    std::thread thread_;
    // The time spent on the page loaded so far.
    std::chrono::steady_clock::duration pageTime_{};
};

} // namespace imaging

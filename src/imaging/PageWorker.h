#pragma once

#include "Image.h"
#include "PageRender.h"
#include "PdfFile.h"

#include <cstddef>
#include <memory>
#include <thread>
#include <vector>

namespace imaging {

// Renders pages one at a time on a thread of its own, with a MuPDF context and a document of its
// own, each page within the page time limit. At the limit MuPDF is asked to stop; a drawing that
// goes on all the same (MuPDF repeats a tiling pattern without looking at its abort flag) is
// left to end on its thread, which is let go with its context and document, and a new thread
// takes the next pages. So a page never holds its caller much beyond the limit.
class PageWorker {
public:
    // The thread's store of decoded fonts and images holds at most `storeBytes`. Throws
    // ImagingError when MuPDF cannot set up a context.
    explicit PageWorker(std::size_t storeBytes);
    ~PageWorker();
    PageWorker(const PageWorker&) = delete;
    PageWorker& operator=(const PageWorker&) = delete;

    // Page `index` (from 0) of the PDF document in `file`, as RenderPage renders it into
    // `buffer`. Throws ImagingError when the page cannot be rendered or was abandoned.
    Bitmap Render(const std::shared_ptr<const PdfFile>& file, int index, int dpi, Rgb background,
                  std::vector<unsigned char> buffer);

private:
    struct Shared;

    void Start();
    void LetGo();

    const std::size_t storeBytes_;
    std::shared_ptr<Shared> shared_;
    std::thread thread_;
};

} // namespace imaging

#pragma once

#include <cstddef>

namespace imaging {

// How much memory a conversion may take, by what takes it. Together they keep a run under a
// gigabyte on any number of processors, and under half of a smaller machine's memory.
struct MemoryBudget {
    // Everything MuPDF holds, every thread's context together: documents, fonts, decoded
    // images and the bands being drawn. A page that needs more fails.
    std::size_t mupdf = 0;
    // Page images rendered ahead of the conversion, and those waiting for their files to be
    // written. Either lets one page through, however large.
    std::size_t pagesAhead = 0;
    std::size_t pendingSaves = 0;
    // Page buffers kept for the next pages.
    std::size_t keptBuffers = 0;
    // The largest page image held whole; a larger page is drawn band by band as its file is
    // written, and never held whole.
    std::size_t largestWholePage = 0;
    // The memory of one band of such a page.
    std::size_t band = 0;

    static const MemoryBudget& ThisMachine();
};

// The memory MuPDF holds, every context together, against MemoryBudget::mupdf.
class MupdfMemory {
public:
    static std::size_t Budget();
    // The most held at once since the last ResetPeak.
    static std::size_t Peak();
    static void ResetPeak();
};

} // namespace imaging

#include "imaging/Processors.h"

#include <algorithm>
#include <sched.h>
#include <thread>

namespace imaging {

unsigned ProcessorCount() {
    unsigned count = std::thread::hardware_concurrency();
    cpu_set_t allowed;
    CPU_ZERO(&allowed);
    if (sched_getaffinity(0, sizeof allowed, &allowed) == 0) {
        const auto usable = static_cast<unsigned>(CPU_COUNT(&allowed));
        if (usable > 0 && (count == 0 || usable < count)) {
            count = usable;
        }
    }
    return std::max(count, 1u);
}

namespace {

// Every drawing thread's context and document share MuPDF's one memory budget, and every writer
// has bands of its own for the largest pages: past these, more processors would bring pages
// that fail for want of memory, or a run past its gigabyte, rather than speed.
constexpr unsigned kMostDrawingThreads = 16;
constexpr unsigned kMostWritingThreads = 8;

} // namespace

unsigned PageDrawingThreads() {
    const unsigned processors = ProcessorCount();
    return std::min(processors - processors / 4, kMostDrawingThreads);
}

unsigned JpegWritingThreads() {
    return std::clamp(ProcessorCount() / 2 + 1, 1u, kMostWritingThreads);
}

} // namespace imaging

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

unsigned PageDrawingThreads() {
    const unsigned processors = ProcessorCount();
    return processors - processors / 4;
}

unsigned JpegWritingThreads() {
    return std::max(ProcessorCount() / 2, 1u);
}

} // namespace imaging

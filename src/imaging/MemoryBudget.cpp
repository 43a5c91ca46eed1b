#include "imaging/MemoryBudget.h"

#include <algorithm>
#include <malloc.h>
#include <unistd.h>

namespace imaging {

namespace {

constexpr std::size_t kMegabyte = std::size_t{1} << 20;

// What the figures below add up to, with the bands of at most eight writers (about 19 MB each,
// with those of a page converted to gray) and room for the program itself.
constexpr std::size_t kRunBytes = 900 * kMegabyte;

std::size_t PhysicalMemoryBytes() {
    const long pages = sysconf(_SC_PHYS_PAGES);
    const long pageSize = sysconf(_SC_PAGESIZE);
    if (pages <= 0 || pageSize <= 0) {
        return kRunBytes;
    }
    return static_cast<std::size_t>(pages) * static_cast<std::size_t>(pageSize);
}

MemoryBudget Scaled(std::size_t runBytes) {
    const auto share = [&](std::size_t bytes) { return bytes * runBytes / kRunBytes; };
    MemoryBudget budget;
    budget.mupdf = share(384 * kMegabyte);
    budget.pagesAhead = share(128 * kMegabyte);
    budget.pendingSaves = share(128 * kMegabyte);
    // Enough for the buffers of the pages in flight to come back and be reused, rather than
    // freed and faulted in afresh for the next pages; those pages' memory is counted above.
    budget.keptBuffers = share(24 * kMegabyte);
    // 16 million pixels: an A0 sheet at 110 dpi has 19 million.
    budget.largestWholePage = share(48 * kMegabyte);
    budget.band = 8 * kMegabyte;
    return budget;
}

// Blocks of a megabyte and more (page images, bands, cross-reference tables) get memory of their
// own from the system and give it back when freed. By default the allocator raises that bar to
// the largest block freed so far, after which page images are carved from the heaps of the
// threads that allocate them, and a long run leaves those heaps full of holes.
void KeepLargeBlocksOutOfTheHeaps() {
    constexpr int kLargeBlockBytes = 1 << 20;
    mallopt(M_MMAP_THRESHOLD, kLargeBlockBytes);
}

} // namespace

const MemoryBudget& MemoryBudget::ThisMachine() {
    static const MemoryBudget budget = [] {
        KeepLargeBlocksOutOfTheHeaps();
        return Scaled(std::min(kRunBytes, PhysicalMemoryBytes() / 2));
    }();
    return budget;
}

} // namespace imaging

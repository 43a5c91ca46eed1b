#pragma once

#include "imaging/MemoryBudget.h"

#include <atomic>
#include <cstddef>
#include <mupdf/fitz.h>

namespace imaging {

// Owns a MuPDF context. It is used by one thread at a time and never cloned, so it needs no
// locks. MuPDF's own warnings and error messages are silenced: the program never prints them. Its
// memory comes from MupdfMemory's budget: an allocation past it fails, as if the machine had no
// more memory. Everything made with the context must be dropped before the owner goes.
class MupdfContext {
public:
    // A context whose store of decoded fonts, images and objects holds at most `maxStoreBytes`.
    // Throws ImagingError when MuPDF cannot set up a context.
    explicit MupdfContext(std::size_t maxStoreBytes);
    ~MupdfContext();
    MupdfContext(const MupdfContext&) = delete;
    MupdfContext& operator=(const MupdfContext&) = delete;

    fz_context* get() const { return context_; }

    // Whether an allocation was refused for the budget since the last call. MuPDF carries on
    // after some failures, leaving out what it could not draw; a page drawn meanwhile is
    // incomplete.
    bool TakeBudgetRefusal() { return refused_.exchange(false); }

    // The memory MuPDF holds through this context now.
    std::size_t Held() const { return held_.load(std::memory_order_relaxed); }

private:
    static void* Allocate(void* user, std::size_t size) noexcept;
    static void* Reallocate(void* user, void* old, std::size_t size) noexcept;
    static void Free(void* user, void* block) noexcept;

    fz_alloc_context allocator_{};
    std::atomic<bool> refused_{false};
    std::atomic<std::size_t> held_{0};
    fz_context* context_ = nullptr;
};

} // namespace imaging

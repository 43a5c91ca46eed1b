/*
 * Gives each MuPDF context an allocator that counts every block against one budget shared by all
 * contexts in the process, and against the context's own held_ total. Each block carries its
 * requested size in a header just before the pointer MuPDF sees, so Reallocate and Free know what
 * to give back. A request the budget refuses fails like an out-of-memory and sets the context's
 * refused_ flag; a plain malloc failure does not set it.
 */
#include "imaging/MupdfContext.h"

#include "imaging/ImagingError.h"
#include "imaging/MemoryBudget.h"

#include <cstdlib>
#include <cstring>

namespace imaging {

namespace {

void IgnoreMessage(void*, const char*) noexcept {
}

void SilenceMessages(fz_context* context) {
    fz_set_warning_callback(context, &IgnoreMessage, nullptr);
    fz_set_error_callback(context, &IgnoreMessage, nullptr);
}

// Shared by every context; inUse stays within the budget, since only Reserve raises it.
std::atomic<std::size_t> inUse{0};
std::atomic<std::size_t> peak{0};

// Counts `bytes` more against the budget; false, counting nothing, when they do not fit.
bool Reserve(std::size_t bytes) noexcept {
    const std::size_t budget = MupdfMemory::Budget();
    std::size_t used = inUse.load(std::memory_order_relaxed);
    do {
        // A subtraction, so used + bytes cannot overflow; a failed exchange reloads used and the
        // test runs again. With a 384 MB budget and 380 MB in use, an 8 MB request gives 8 > 4 and
        // is refused.
        if (bytes > budget - used) {
            return false;
        }
    } while (!inUse.compare_exchange_weak(used, used + bytes, std::memory_order_relaxed));
    std::size_t highest = peak.load(std::memory_order_relaxed);
    // Raises the peak to the new total unless another thread has already raised it higher.
    while (used + bytes > highest &&
           !peak.compare_exchange_weak(highest, used + bytes, std::memory_order_relaxed)) {
    }
    return true;
}

void Release(std::size_t bytes) noexcept {
    inUse.fetch_sub(bytes, std::memory_order_relaxed);
}

// Each block starts with its size, so that a free knows what it gives back; the header keeps
// the block aligned as malloc's own are.
constexpr std::size_t kHeader = alignof(std::max_align_t);

std::size_t SizeOf(void* block) {
    std::size_t size = 0;
    std::memcpy(&size, static_cast<unsigned char*>(block) - kHeader, sizeof size);
    return size;
}

void* Stamped(void* base, std::size_t size) {
    std::memcpy(base, &size, sizeof size);
    return static_cast<unsigned char*>(base) + kHeader;
}

} // namespace

std::size_t MupdfMemory::Budget() {
    return MemoryBudget::ThisMachine().mupdf;
}

std::size_t MupdfMemory::Peak() {
    return peak.load();
}

void MupdfMemory::ResetPeak() {
    // Starts from what is held now, not 0, since that memory is still counted.
    peak.store(inUse.load());
}

MupdfContext::MupdfContext(std::size_t maxStoreBytes) {
    // Filled in before fz_new_context, which keeps this allocator for the context's memory; user
    // leads each callback back to this object.
    allocator_.user = this;
    allocator_.malloc = &MupdfContext::Allocate;
    allocator_.realloc = &MupdfContext::Reallocate;
    allocator_.free = &MupdfContext::Free;
    context_ = fz_new_context(&allocator_, nullptr, maxStoreBytes);
    if (context_ == nullptr) {
        throw ImagingError("cannot create a MuPDF context");
    }
    SilenceMessages(context_);
}

MupdfContext::~MupdfContext() {
    fz_drop_context(context_);
}

void* MupdfContext::Allocate(void* user, std::size_t size) noexcept {
    if (size > MupdfMemory::Budget() || !Reserve(size)) {
        static_cast<MupdfContext*>(user)->refused_ = true;
        return nullptr;
    }
    void* base = std::malloc(size + kHeader);
    if (base == nullptr) {
        // Malloc failed, not the budget: the reservation is given back and refused_ is left alone.
        Release(size);
        return nullptr;
    }
    static_cast<MupdfContext*>(user)->held_.fetch_add(size, std::memory_order_relaxed);
    return Stamped(base, size);
}

void* MupdfContext::Reallocate(void* user, void* old, std::size_t size) noexcept {
    if (old == nullptr) {
        return Allocate(user, size);
    }
    const std::size_t oldSize = SizeOf(old);
    // Only growth is reserved, by the difference: going from 100 to 150 bytes reserves 50.
    if (size > oldSize && (size - oldSize > MupdfMemory::Budget() || !Reserve(size - oldSize))) {
        static_cast<MupdfContext*>(user)->refused_ = true;
        return nullptr;
    }
    // When realloc fails, the old block and its header stay as they were.
    void* base = std::realloc(static_cast<unsigned char*>(old) - kHeader, size + kHeader);
    if (base == nullptr) {
        if (size > oldSize) {
            Release(size - oldSize);
        }
        return nullptr;
    }
    if (size < oldSize) {
        // A shrink is released only once realloc has succeeded: going from 150 to 40 bytes gives
        // back 110.
        Release(oldSize - size);
    }
    std::atomic<std::size_t>& held = static_cast<MupdfContext*>(user)->held_;
    held.fetch_add(size, std::memory_order_relaxed);
    held.fetch_sub(oldSize, std::memory_order_relaxed);
    return Stamped(base, size);
}

void MupdfContext::Free(void* user, void* block) noexcept {
    if (block == nullptr) {
        return;
    }
    const std::size_t size = SizeOf(block);
    Release(size);
    static_cast<MupdfContext*>(user)->held_.fetch_sub(size, std::memory_order_relaxed);
    std::free(static_cast<unsigned char*>(block) - kHeader);
}

} // namespace imaging

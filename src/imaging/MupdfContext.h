#pragma once

#include <array>
#include <cstddef>
#include <mupdf/fitz.h>
#include <mutex>

namespace imaging {

// Owns a MuPDF context with its locks. MuPDF's own warnings and error messages are silenced:
// the program never prints them. Everything made with the context must be dropped before the
// owner goes.
class MupdfContext {
public:
    // A context whose store of decoded fonts, images and objects holds at most `maxStoreBytes`.
    // Throws ImagingError when MuPDF cannot set up a context.
    explicit MupdfContext(std::size_t maxStoreBytes);
    ~MupdfContext();
    MupdfContext(const MupdfContext&) = delete;
    MupdfContext& operator=(const MupdfContext&) = delete;

    fz_context* get() const { return context_; }

private:
    static void Lock(void* user, int lock) noexcept;
    static void Unlock(void* user, int lock) noexcept;

    std::array<std::mutex, FZ_LOCK_MAX> mutexes_;
    fz_locks_context locks_{};
    fz_context* context_ = nullptr;
};

} // namespace imaging

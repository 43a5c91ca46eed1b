#pragma once

#include <array>
#include <mupdf/fitz.h>
#include <mutex>

namespace imaging {

// Owns a MuPDF base context with its locks, so that contexts cloned from it may run on other
// threads. MuPDF's own warnings and error messages are silenced: the program never prints them.
// Everything made with the context must be dropped before the context owner goes.
class MupdfContext {
public:
    // Throws ImagingError when MuPDF cannot set up a context.
    MupdfContext();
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

#include "MupdfContext.h"

#include "ImagingError.h"

namespace imaging {

namespace {

void IgnoreMessage(void*, const char*) noexcept {
}

void SilenceMessages(fz_context* context) {
    fz_set_warning_callback(context, &IgnoreMessage, nullptr);
    fz_set_error_callback(context, &IgnoreMessage, nullptr);
}

} // namespace

MupdfContext::MupdfContext(std::size_t maxStoreBytes) {
    locks_.user = this;
    locks_.lock = &MupdfContext::Lock;
    locks_.unlock = &MupdfContext::Unlock;
    context_ = fz_new_context(nullptr, &locks_, maxStoreBytes);
    if (context_ == nullptr) {
        throw ImagingError("cannot create a MuPDF context");
    }
    SilenceMessages(context_);
}

MupdfContext::~MupdfContext() {
    fz_drop_context(context_);
}

void MupdfContext::Lock(void* user, int lock) noexcept {
    static_cast<MupdfContext*>(user)->mutexes_[static_cast<std::size_t>(lock)].lock();
}

void MupdfContext::Unlock(void* user, int lock) noexcept {
    static_cast<MupdfContext*>(user)->mutexes_[static_cast<std::size_t>(lock)].unlock();
}

} // namespace imaging

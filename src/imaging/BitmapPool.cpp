/*
 * Recycles page sample buffers. Share wraps a bitmap in a shared pointer whose deleter hands its
 * samples to GiveBack. GiveBack keeps them while the pool's total stays within its limit, and Take
 * hands one out again for the next page. One mutex guards the list and its byte count, because the
 * deleter runs on whichever thread drops the last copy.
 */
#include "imaging/BitmapPool.h"

#include <algorithm>

namespace imaging {

// The constructor is private, so std::make_shared cannot reach it.
std::shared_ptr<BitmapPool> BitmapPool::Create(std::size_t bytesKept) {
    return std::shared_ptr<BitmapPool>(new BitmapPool(bytesKept));
}

std::vector<unsigned char> BitmapPool::Take(std::size_t bytes) {
    const std::lock_guard lock(mutex_);
    if (buffers_.empty()) {
        return {};
    }
    auto buffer = std::find_if(buffers_.begin(), buffers_.end(),
                               [&](const auto& kept) { return kept.capacity() >= bytes; });
    // Without a buffer large enough, the last one given back is handed out anyway.
    if (buffer == buffers_.end()) {
        buffer = buffers_.end() - 1;
    }
    std::vector<unsigned char> taken = std::move(*buffer);
    buffers_.erase(buffer);
    bytes_ -= taken.capacity();
    return taken;
}

std::shared_ptr<const Bitmap> BitmapPool::Share(Bitmap bitmap) {
    return std::shared_ptr<const Bitmap>(
        new Bitmap(std::move(bitmap)), [pool = weak_from_this()](const Bitmap* shared) noexcept {
            // Made without const by Share, so its samples may be taken back.
            auto* owned = const_cast<Bitmap*>(shared);
            // Once the pool is gone, the samples are freed along with the bitmap.
            if (const std::shared_ptr<BitmapPool> alive = pool.lock()) {
                alive->GiveBack(std::move(owned->samples));
            }
            delete owned;
        });
}

void BitmapPool::GiveBack(std::vector<unsigned char> samples) {
    const std::lock_guard lock(mutex_);
    // A buffer that would pass the limit is freed here; e.g. with 90 MB kept of 100 MB, a 20 MB
    // buffer is dropped.
    if (bytes_ + samples.capacity() <= bytesKept_) {
        bytes_ += samples.capacity();
        buffers_.push_back(std::move(samples));
    }
}

} // namespace imaging

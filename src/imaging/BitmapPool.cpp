#include "BitmapPool.h"

namespace imaging {

std::shared_ptr<BitmapPool> BitmapPool::Create(std::size_t buffersKept) {
    return std::shared_ptr<BitmapPool>(new BitmapPool(buffersKept));
}

std::vector<unsigned char> BitmapPool::Take() {
    const std::lock_guard lock(mutex_);
    if (buffers_.empty()) {
        return {};
    }
    std::vector<unsigned char> buffer = std::move(buffers_.back());
    buffers_.pop_back();
    return buffer;
}

std::shared_ptr<const Bitmap> BitmapPool::Share(Bitmap bitmap) {
    return std::shared_ptr<const Bitmap>(
        new Bitmap(std::move(bitmap)), [pool = weak_from_this()](const Bitmap* shared) noexcept {
            // Made without const by Share, so its samples may be taken back.
            auto* owned = const_cast<Bitmap*>(shared);
            if (const std::shared_ptr<BitmapPool> alive = pool.lock()) {
                alive->GiveBack(std::move(owned->samples));
            }
            delete owned;
        });
}

void BitmapPool::GiveBack(std::vector<unsigned char> samples) {
    const std::lock_guard lock(mutex_);
    if (buffers_.size() < buffersKept_) {
        buffers_.push_back(std::move(samples));
    }
}

} // namespace imaging

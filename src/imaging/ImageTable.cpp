/*
 * Keeps the process-wide map from handles to images behind one mutex. ImageTableEntry ties an
 * image's stay in the map to its own life: it adds the image when made, and removes it when reset,
 * moved over or destroyed.
 */
#include "imaging/ImageTable.h"

#include <limits>
#include <utility>

namespace imaging {

ImageTable& ImageTable::instance() {
    // A function-local static, made once on first use, even with several threads.
    static ImageTable table;
    return table;
}

std::int32_t ImageTable::Add(Image image) {
    const std::lock_guard lock(mutex_);
    // Handles count up and start again at 1 after the largest; one still in use is skipped.
    do {
        // Example: after 2147483647 comes 1, or 2 if 1 is still held.
        lastHandle_ = lastHandle_ == std::numeric_limits<std::int32_t>::max() ? 1 : lastHandle_ + 1;
    } while (images_.contains(lastHandle_));
    images_.emplace(lastHandle_, std::move(image));
    return lastHandle_;
}

std::optional<Image> ImageTable::Find(std::int32_t handle) const {
    const std::lock_guard lock(mutex_);
    const auto found = images_.find(handle);
    if (found == images_.end()) {
        return std::nullopt;
    }
    // The image is returned as a copy, so a control changing its resolution or colour leaves the
    // table's image as it was.
    return found->second;
}

void ImageTable::Remove(std::int32_t handle) {
    const std::lock_guard lock(mutex_);
    images_.erase(handle);
}

ImageTableEntry::ImageTableEntry(Image image)
    : handle_(ImageTable::instance().Add(std::move(image))) {
}

ImageTableEntry::~ImageTableEntry() {
    reset();
}

ImageTableEntry::ImageTableEntry(ImageTableEntry&& other) noexcept
    : handle_(std::exchange(other.handle_, 0)) {
}

ImageTableEntry& ImageTableEntry::operator=(ImageTableEntry&& other) noexcept {
    // Without this check, moving an entry onto itself would remove its own image.
    if (this != &other) {
        reset();
        handle_ = std::exchange(other.handle_, 0);
    }
    return *this;
}

void ImageTableEntry::reset() {
    if (handle_ != 0) {
        // The handle is cleared first, so a second reset does nothing.
        ImageTable::instance().Remove(std::exchange(handle_, 0));
    }
}

} // namespace imaging

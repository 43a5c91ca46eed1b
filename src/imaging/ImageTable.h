#pragma once

#include "imaging/Image.h"

#include <cstdint>
#include <mutex>
#include <optional>
#include <unordered_map>

namespace imaging {

// The layer's images by handle: how a page image passes from a viewer to an imaging control.
// Handles are positive 32-bit integers; 0 is never one.
class ImageTable {
public:
    static ImageTable& instance();

    std::int32_t Add(Image image);
    // The image behind `handle`, or nothing when the handle names none.
    std::optional<Image> Find(std::int32_t handle) const;
    void Remove(std::int32_t handle);

private:
    mutable std::mutex mutex_;
    std::unordered_map<std::int32_t, Image> images_;
    std::int32_t lastHandle_ = 0;
};

// One image in the table for as long as the entry lives; the viewer owns the entry of the page
// it shows, and an imaging control keeps its own copy of the image.
class ImageTableEntry {
public:
    ImageTableEntry() = default;
    explicit ImageTableEntry(Image image);
    ~ImageTableEntry();
    ImageTableEntry(ImageTableEntry&& other) noexcept;
    ImageTableEntry& operator=(ImageTableEntry&& other) noexcept;

    // 0 for an empty entry.
    std::int32_t handle() const { return handle_; }
    void reset();

private:
    std::int32_t handle_ = 0;
};

} // namespace imaging

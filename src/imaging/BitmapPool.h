#pragma once

#include "imaging/Image.h"

#include <cstddef>
#include <memory>
#include <mutex>
#include <vector>

namespace imaging {

// Keeps the sample buffers of page images that are no longer used, for the next pages: a page
// drawn into memory already in use is spared the page faults of fresh memory, which otherwise
// cost as much as a good part of the drawing. Buffers come back from whichever thread lets go
// of the last copy of an image.
class BitmapPool : public std::enable_shared_from_this<BitmapPool> {
public:
    // A pool that keeps buffers of at most `bytesKept` together.
    static std::shared_ptr<BitmapPool> Create(std::size_t bytesKept);

    // A buffer given back earlier, one of at least `bytes` where there is one, or an empty one.
    std::vector<unsigned char> Take(std::size_t bytes);
    // `bitmap` as an image bitmap whose samples come back to this pool, if it still exists,
    // once the last copy is let go.
    std::shared_ptr<const Bitmap> Share(Bitmap bitmap);

private:
    explicit BitmapPool(std::size_t bytesKept) : bytesKept_(bytesKept) {}
    void GiveBack(std::vector<unsigned char> samples);

    std::mutex mutex_;
    std::vector<std::vector<unsigned char>> buffers_;
    std::size_t bytes_ = 0;
    const std::size_t bytesKept_;
};

} // namespace imaging

#pragma once

#include "Image.h"

#include <atomic>
#include <chrono>
#include <cstdint>
#include <mupdf/fitz.h>
#include <vector>

namespace imaging {

// The largest page image rendered, in pixels: an A0 page at 110 dpi has about 19 million, and a
// page may ask for hundreds of millions (200 x 200 inches is allowed), which would exhaust memory.
inline constexpr std::int64_t kMaxPagePixels = 100'000'000;

struct Rgb {
    unsigned char red = 255;
    unsigned char green = 255;
    unsigned char blue = 255;
};

// How long one page may take to draw, and the flag that gives it up. The page is drawn with an
// fz_cookie whose abort flag this is: MuPDF looks at it between its drawing operations, so a
// page stops soon after Abandon() is called from another thread, and then fails.
struct RenderLimits {
    std::chrono::steady_clock::time_point deadline = std::chrono::steady_clock::time_point::max();
    fz_cookie cookie{};

    void Abandon() { std::atomic_ref<int>(cookie.abort).store(1, std::memory_order_relaxed); }
    bool Abandoned() {
        return std::atomic_ref<int>(cookie.abort).load(std::memory_order_relaxed) != 0;
    }
};

// Renders page `index` (from 0) of `document` at `dpi` onto `background`, as 8-bit RGB; the
// page's own rotation is applied. The samples go into `buffer`, whose memory is reused where it
// is large enough. Throws ImagingError when the page cannot be rendered, its image would have
// more than kMaxPagePixels pixels or it was abandoned through `limits`.
Bitmap RenderPage(fz_context* context, fz_document* document, int index, int dpi, Rgb background,
                  std::vector<unsigned char> buffer = {}, RenderLimits* limits = nullptr);

} // namespace imaging

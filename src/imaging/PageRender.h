#pragma once

#include "Image.h"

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

// Renders page `index` (from 0) of `document` at `dpi` onto `background`, as 8-bit RGB; the
// page's own rotation is applied. The samples go into `buffer`, whose memory is reused where it
// is large enough. Throws ImagingError when the page cannot be rendered or its image would have
// more than kMaxPagePixels pixels.
Bitmap RenderPage(fz_context* context, fz_document* document, int index, int dpi, Rgb background,
                  std::vector<unsigned char> buffer = {});

} // namespace imaging

#include "ColourConversion.h"

#include <cstddef>

namespace imaging {

namespace {

Bitmap WithComponents(const Bitmap& bitmap, int components) {
    Bitmap result;
    result.width = bitmap.width;
    result.height = bitmap.height;
    result.components = components;
    result.samples.resize(static_cast<std::size_t>(bitmap.width) *
                          static_cast<std::size_t>(bitmap.height) *
                          static_cast<std::size_t>(components));
    return result;
}

} // namespace

Bitmap ToRgb(const Bitmap& bitmap) {
    if (bitmap.components == 3) {
        return bitmap;
    }
    Bitmap result = WithComponents(bitmap, 3);
    for (std::size_t pixel = 0; pixel < bitmap.samples.size(); ++pixel) {
        const unsigned char gray = bitmap.samples[pixel];
        result.samples[pixel * 3] = gray;
        result.samples[pixel * 3 + 1] = gray;
        result.samples[pixel * 3 + 2] = gray;
    }
    return result;
}

Bitmap ToGray(const Bitmap& bitmap) {
    if (bitmap.components == 1) {
        return bitmap;
    }
    Bitmap result = WithComponents(bitmap, 1);
    for (std::size_t pixel = 0; pixel < result.samples.size(); ++pixel) {
        const unsigned red = bitmap.samples[pixel * 3];
        const unsigned green = bitmap.samples[pixel * 3 + 1];
        const unsigned blue = bitmap.samples[pixel * 3 + 2];
        // The weights in 1/256ths add up to 256, so white stays 255.
        result.samples[pixel] =
            static_cast<unsigned char>((77 * red + 150 * green + 29 * blue + 128) >> 8);
    }
    return result;
}

} // namespace imaging

/*
 * Converts between 8-bit gray and RGB. Whole bitmaps are copied into a new bitmap with the other
 * component count. A band-drawn page only changes the flags that tell how its bands are converted
 * when they are drawn.
 */
#include "imaging/ColourConversion.h"

namespace imaging {

namespace {

// The sizes are multiplied in size_t so that a large page does not overflow int; e.g. 30000 ×
// 30000 × 3 is 2.7 billion. The samples start zeroed.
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

void RgbToGray(const unsigned char* rgb, unsigned char* gray, std::size_t pixels) {
    // Example: pure red (255, 0, 0) gives (77 × 255 + 128) >> 8 = 77.
    for (std::size_t pixel = 0; pixel < pixels; ++pixel) {
        const unsigned red = rgb[pixel * 3];
        const unsigned green = rgb[pixel * 3 + 1];
        const unsigned blue = rgb[pixel * 3 + 2];
        // The weights in 1/256ths add up to 256, so white stays 255.
        gray[pixel] = static_cast<unsigned char>((77 * red + 150 * green + 29 * blue + 128) >> 8);
    }
}

void GrayToRgb(const unsigned char* gray, unsigned char* rgb, std::size_t pixels) {
    for (std::size_t pixel = 0; pixel < pixels; ++pixel) {
        rgb[pixel * 3] = gray[pixel];
        rgb[pixel * 3 + 1] = gray[pixel];
        rgb[pixel * 3 + 2] = gray[pixel];
    }
}

Bitmap ToRgb(const Bitmap& bitmap) {
    // An RGB bitmap comes back as a plain copy.
    if (bitmap.components == 3) {
        return bitmap;
    }
    Bitmap result = WithComponents(bitmap, 3);
    // A gray bitmap has one sample per pixel, so its sample count is its pixel count.
    GrayToRgb(bitmap.samples.data(), result.samples.data(), bitmap.samples.size());
    return result;
}

Bitmap ToGray(const Bitmap& bitmap) {
    if (bitmap.components == 1) {
        return bitmap;
    }
    Bitmap result = WithComponents(bitmap, 1);
    RgbToGray(bitmap.samples.data(), result.samples.data(), result.samples.size());
    return result;
}

PageDrawing ToRgb(const PageDrawing& drawing) {
    PageDrawing result = drawing;
    // No pixels exist yet; only the component count changes, and `grayed` keeps whatever it was.
    result.components = 3;
    return result;
}

PageDrawing ToGray(const PageDrawing& drawing) {
    PageDrawing result = drawing;
    // Graying is recorded, so that a later ToRgb still draws three equal samples per pixel.
    result.grayed = true;
    result.components = 1;
    return result;
}

} // namespace imaging

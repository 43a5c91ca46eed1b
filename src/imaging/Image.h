#pragma once

#include <memory>
#include <vector>

namespace imaging {

// The pixels of a page image: 8 bits per sample, rows packed without padding. A bitmap is
// never changed once made, so a viewer and an imaging control may share one.
struct Bitmap {
    int width = 0;
    int height = 0;
    int components = 3; // 3 for RGB, 1 for gray
    std::vector<unsigned char> samples;
};

// A page image as the layer hands it around: its pixels with their resolution in dots per inch.
struct Image {
    std::shared_ptr<const Bitmap> bitmap;
    float horizontalDpi = 0;
    float verticalDpi = 0;
};

} // namespace imaging

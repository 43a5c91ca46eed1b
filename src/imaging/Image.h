#pragma once

#include <memory>
#include <vector>

namespace imaging {

class PdfFile;

// The pixels of a page image: 8 bits per sample, rows packed without padding. A bitmap is
// never changed once made, so a viewer and an imaging control may share one.
struct Bitmap {
    int width = 0;
    int height = 0;
    int components = 3; // 3 for RGB, 1 for gray
    std::vector<unsigned char> samples;
};

struct Rgb {
    unsigned char red = 255;
    unsigned char green = 255;
    unsigned char blue = 255;
};

// A page whose image is too large to be held whole: it is drawn band by band, each band
// converted as the image has been, while its JPEG file is written.
struct PageDrawing {
    std::shared_ptr<const PdfFile> file;
    int pageIndex = 0; // from 0
    int dpi = 0;
    Rgb background;
    int width = 0;
    int height = 0;
    // Whether the image went through gray: a gray image made RGB again has three equal samples.
    bool grayed = false;
    int components = 3;
};

// A page image as the layer hands it around: its pixels, or the page to draw them from, with
// their resolution in dots per inch.
struct Image {
    // One of the two.
    std::shared_ptr<const Bitmap> bitmap;
    std::shared_ptr<const PageDrawing> drawing;
    float horizontalDpi = 0;
    float verticalDpi = 0;

    int components() const { return bitmap ? bitmap->components : drawing->components; }
};

} // namespace imaging

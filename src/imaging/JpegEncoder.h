#pragma once

#include "Image.h"

#include <cstdint>
#include <vector>

namespace imaging {

// Throws ImagingError unless `quality` is a JPEG quality, from 1 to 100.
void RequireJpegQuality(int quality);

// Compresses bitmaps into JPEG file data with TurboJPEG. One encoder serves one thread.
class JpegEncoder {
public:
    // Throws ImagingError when TurboJPEG cannot set up a compressor.
    JpegEncoder();
    ~JpegEncoder();
    JpegEncoder(const JpegEncoder&) = delete;
    JpegEncoder& operator=(const JpegEncoder&) = delete;

    // The JPEG file for `bitmap` (RGB or gray, kept as such) at `quality` (1 to 100), whose JFIF
    // header gives the density in dots per inch. Throws ImagingError when compression fails.
    std::vector<unsigned char> Encode(const Bitmap& bitmap, int quality, std::uint16_t xDpi,
                                      std::uint16_t yDpi);

private:
    void* handle_ = nullptr;
};

} // namespace imaging

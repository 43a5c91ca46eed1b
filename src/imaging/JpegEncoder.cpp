#include "JpegEncoder.h"

#include "ImagingError.h"

#include <algorithm>
#include <array>
#include <memory>
#include <span>
#include <turbojpeg.h>

namespace imaging {

namespace {

struct FreeJpegBuffer {
    void operator()(unsigned char* buffer) const noexcept { tjFree(buffer); }
};

// TurboJPEG writes a JFIF header with no density unit; this sets the unit to dots per inch and
// fills in the densities. JFIF APP0 layout: FF D8, FF E0, length (2), "JFIF\0", version (2),
// unit (1), X density (2), Y density (2), thumbnail size (2).
void SetJfifDensity(std::span<unsigned char> jpeg, std::uint16_t xDpi, std::uint16_t yDpi) {
    constexpr std::array<unsigned char, 11> kStart = {0xFF, 0xD8, 0xFF, 0xE0, 0, 0,
                                                      'J',  'F',  'I',  'F',  0};
    constexpr std::size_t kUnitOffset = 13;
    if (jpeg.size() < 20 || !std::equal(kStart.begin(), kStart.begin() + 4, jpeg.begin()) ||
        !std::equal(kStart.begin() + 6, kStart.end(), jpeg.begin() + 6)) {
        throw ImagingError("the JPEG data has no JFIF header");
    }
    jpeg[kUnitOffset] = 1;
    jpeg[kUnitOffset + 1] = static_cast<unsigned char>(xDpi >> 8);
    jpeg[kUnitOffset + 2] = static_cast<unsigned char>(xDpi & 0xFF);
    jpeg[kUnitOffset + 3] = static_cast<unsigned char>(yDpi >> 8);
    jpeg[kUnitOffset + 4] = static_cast<unsigned char>(yDpi & 0xFF);
}

} // namespace

void RequireJpegQuality(int quality) {
    if (quality < 1 || quality > 100) {
        throw ImagingError("the JPEG quality must be from 1 to 100");
    }
}

JpegEncoder::JpegEncoder() : handle_(tjInitCompress()) {
    if (handle_ == nullptr) {
        throw ImagingError(tjGetErrorStr2(nullptr));
    }
}

JpegEncoder::~JpegEncoder() {
    tjDestroy(handle_);
}

std::vector<unsigned char> JpegEncoder::Encode(const Bitmap& bitmap, int quality,
                                               std::uint16_t xDpi, std::uint16_t yDpi) {
    RequireJpegQuality(quality);
    const bool gray = bitmap.components == 1;
    unsigned char* output = nullptr;
    unsigned long outputSize = 0;
    const int result =
        tjCompress2(handle_, bitmap.samples.data(), bitmap.width, bitmap.width * bitmap.components,
                    bitmap.height, gray ? TJPF_GRAY : TJPF_RGB, &output, &outputSize,
                    gray ? TJSAMP_GRAY : TJSAMP_420, quality, 0);
    const std::unique_ptr<unsigned char, FreeJpegBuffer> owner(output);
    if (result != 0) {
        throw ImagingError(tjGetErrorStr2(handle_));
    }
    std::vector<unsigned char> jpeg(output, output + outputSize);
    SetJfifDensity(jpeg, xDpi, yDpi);
    return jpeg;
}

} // namespace imaging

#pragma once

#include "imaging/Image.h"

#include <cstddef>

namespace imaging {

// The bitmap as 8-bit RGB; a gray bitmap gets three equal samples per pixel.
Bitmap ToRgb(const Bitmap& bitmap);

// The bitmap as 8-bit gray, from RGB by the usual luma weights (0.299, 0.587, 0.114).
Bitmap ToGray(const Bitmap& bitmap);

// The same, for `pixels` pixels of a row or a band; `rgb` and `gray` may not overlap.
void RgbToGray(const unsigned char* rgb, unsigned char* gray, std::size_t pixels);
void GrayToRgb(const unsigned char* gray, unsigned char* rgb, std::size_t pixels);

// The same conversions of a page drawn band by band.
PageDrawing ToRgb(const PageDrawing& drawing);
PageDrawing ToGray(const PageDrawing& drawing);

} // namespace imaging

#pragma once

#include "Image.h"

namespace imaging {

// The bitmap as 8-bit RGB; a gray bitmap gets three equal samples per pixel.
Bitmap ToRgb(const Bitmap& bitmap);

// The bitmap as 8-bit gray, from RGB by the usual luma weights (0.299, 0.587, 0.114).
Bitmap ToGray(const Bitmap& bitmap);

} // namespace imaging

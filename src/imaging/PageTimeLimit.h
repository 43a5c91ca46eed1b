#pragma once

#include "imaging/ImagingError.h"

#include <chrono>

namespace imaging {

// How long the drawing of one page may take. A page still drawing at the limit is abandoned and
// fails as a page that cannot be rendered. One setting for the whole process.
inline constexpr std::chrono::milliseconds kDefaultPageTimeLimit{60'000};
void SetPageTimeLimit(std::chrono::milliseconds limit);
std::chrono::milliseconds PageTimeLimit();

// How a page abandoned at the limit fails.
inline ImagingError PageTookTooLong() {
    return ImagingError("the page took too long to draw");
}

} // namespace imaging

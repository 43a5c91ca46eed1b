#pragma once

#include <QImage>
#include <string>

namespace testsupport {

// The JPEG file at `path` decoded by Qt's JPEG reader; a null image when it is no readable
// JPEG file.
QImage ReadJpeg(const std::string& path);

// A decoded image's density in dots per inch, as its JPEG file gave it.
double HorizontalDpi(const QImage& image);
double VerticalDpi(const QImage& image);

} // namespace testsupport

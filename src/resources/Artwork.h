#pragma once

#include <QIcon>
#include <QPixmap>

namespace resources {

// The application icon (48 x 48, 32 bits per pixel) that every window bears.
QIcon ApplicationIcon();

// The About box's background picture, 400 x 255 pixels.
QPixmap AboutPicture();

} // namespace resources

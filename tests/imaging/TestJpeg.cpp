/*
 * Reads saved JPEG files through Qt and converts their density to dots per inch.
 */
#include "imaging/TestJpeg.h"

#include <QImageReader>

namespace testsupport {

QImage ReadJpeg(const std::string& path) {
    QImageReader reader(QString::fromStdString(path), "jpeg");
    // Only the JPEG decoder is used, so a file of any other kind reads as null.
    reader.setDecideFormatFromContent(false);
    return reader.read();
}

double HorizontalDpi(const QImage& image) {
    return image.dotsPerMeterX() * 0.0254;
}
double VerticalDpi(const QImage& image) {
    return image.dotsPerMeterY() * 0.0254;
}

} // namespace testsupport

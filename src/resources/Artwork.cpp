#include "Artwork.h"

namespace resources {

QIcon ApplicationIcon() { return QIcon(QStringLiteral(":/velmora/velmora-icon.png")); }

QPixmap AboutPicture() { return QPixmap(QStringLiteral(":/velmora/about.png")); }

} // namespace resources

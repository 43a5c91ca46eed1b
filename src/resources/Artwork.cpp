#include "resources/Artwork.h"

// The resources live in a static library: referencing their initializer keeps the linker from
// dropping them.
static void LoadArtwork() {
    static const bool loaded = [] {
        Q_INIT_RESOURCE(resources);
        return true;
    }();
    (void)loaded;
}

namespace resources {

QIcon ApplicationIcon() {
    LoadArtwork();
    return QIcon(QStringLiteral(":/velmora/velmora-icon.png"));
}

QPixmap AboutPicture() {
    LoadArtwork();
    return QPixmap(QStringLiteral(":/velmora/about.png"));
}

} // namespace resources

/*
 * Computes the stretched sizes and bottom-anchored tops of the main window's moving controls from
 * the outer window size in twips, using fixed offsets.
 */
#include "mainwin/MainLayout.h"

#include <algorithm>

namespace mainwin {

MainLayout LayOutMainWindow(int outerWidth, int outerHeight) {
    // For example, an outer width of 13000 gives the list, Convert and Cancel a width of 12505.
    const int stretchedWidth = std::max(0, outerWidth - 495);
    return MainLayout{
        .lvPhotoWidth = stretchedWidth,
        .lvPhotoHeight = std::max(0, outerHeight - 3075),
        .cmdAddTop = outerHeight - 2595,
        .cmdRemoveTop = outerHeight - 2595,
        .cmdRemoveAllTop = outerHeight - 2595,
        .cmdConvertTop = outerHeight - 1875,
        .cmdCancelTop = outerHeight - 1875,
        .cmdCancelWidth = stretchedWidth,
        .cmdConvertWidth = stretchedWidth,
    };
}

} // namespace mainwin

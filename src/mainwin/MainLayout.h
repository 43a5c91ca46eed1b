#pragma once

namespace mainwin {

// Where the main window's stretching controls go for an outer window size, in twips (frame,
// caption and menu bar included). Everything else keeps its design place.
struct MainLayout {
    int lvPhotoWidth;
    int lvPhotoHeight;
    int cmdAddTop;
    int cmdRemoveTop;
    int cmdRemoveAllTop;
    int cmdConvertTop;
    int cmdCancelTop;
    int cmdCancelWidth;
    int cmdConvertWidth;
};

// The list and the Convert button stretch with the window, the buttons stay at its bottom.
// Sizes stop at 0 for a window made smaller than the list can follow.
MainLayout LayOutMainWindow(int outerWidth, int outerHeight);

} // namespace mainwin

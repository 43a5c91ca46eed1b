/*
 * Checks LayOutMainWindow, which takes a window's outer size in twips and returns the list's size
 * and the buttons' tops and widths, including how sizes behave in windows too small for the
 * design.
 */
#include "mainwin/MainLayout.h"

#include <gtest/gtest.h>

using mainwin::LayOutMainWindow;
using mainwin::MainLayout;

namespace {

TEST(MainLayout, DesignSizeWithWindowsFrameGivesDesignPlaces) {
    // A frame, caption and menu bar that add 240 x 885 twips to the design client area.
    const MainLayout layout = LayOutMainWindow(12750 + 240, 9270 + 885);
    // The list is 495 twips narrower and 3075 shorter than the outer size: 12990 - 495 = 12495 and
    // 10155 - 3075 = 7080.
    EXPECT_EQ(layout.lvPhotoWidth, 12495);
    EXPECT_EQ(layout.lvPhotoHeight, 7080);
    // The tops sit 2595 and 1875 twips above the bottom: 10155 - 2595 = 7560 and 10155 - 1875 =
    // 8280.
    EXPECT_EQ(layout.cmdAddTop, 7560);
    EXPECT_EQ(layout.cmdRemoveTop, 7560);
    EXPECT_EQ(layout.cmdRemoveAllTop, 7560);
    EXPECT_EQ(layout.cmdConvertTop, 8280);
    EXPECT_EQ(layout.cmdCancelTop, 8280);
    EXPECT_EQ(layout.cmdConvertWidth, 12495);
    EXPECT_EQ(layout.cmdCancelWidth, 12495);
}

TEST(MainLayout, SmallWindowsStopTheSizesAtZero) {
    struct Case {
        int width, height;
        int listWidth, listHeight, smallTop, convertTop;
    };
    // At 300 x 2000 both list sizes stop at 0, but the tops are not clamped: 2000 - 2595 = -595
    // and 2000 - 1875 = 125.
    const Case cases[] = {
        {20000, 3075, 19505, 0, 480, 1200},
        {495, 5000, 0, 1925, 2405, 3125},
        {300, 2000, 0, 0, -595, 125},
        {30000, 20000, 29505, 16925, 17405, 18125},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.width << " x " << c.height);
        const MainLayout layout = LayOutMainWindow(c.width, c.height);
        EXPECT_EQ(layout.lvPhotoWidth, c.listWidth);
        EXPECT_EQ(layout.lvPhotoHeight, c.listHeight);
        EXPECT_EQ(layout.cmdAddTop, c.smallTop);
        EXPECT_EQ(layout.cmdConvertTop, c.convertTop);
        EXPECT_EQ(layout.cmdConvertWidth, c.listWidth);
    }
}

} // namespace

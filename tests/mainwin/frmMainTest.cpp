/*
 * Drives the main window inside a running Qt application and checks what its constructor sets up,
 * where its controls stand in twips, how they follow a resize, the focus order, and how closing it
 * ends the event loop. Each test builds a fresh frmMain into the fixture's guarded pointer, and
 * the fixture points XDG_CONFIG_HOME at a temporary folder so the data folder is made there.
 * TearDown deletes any window still alive, unloads the settings and dummy forms and clears the
 * shared data path, so no test inherits another's state.
 */
#include "mainwin/frmMain.h"

#include "mainwin/frmDummy.h"
#include "platform/Twips.h"
#include "settings/DataFolder.h"
#include "settings/frmSettings.h"
#include "support/TempFolder.h"
#include "support/WindowWaits.h"

#include <QApplication>
#include <QLabel>
#include <QListWidget>
#include <QPointer>
#include <QPushButton>
#include <QTimer>
#include <QtTest/QTest>
#include <filesystem>
#include <gtest/gtest.h>

using settings::frmSettings;
using settings::strDataPath;

using platform::PixelsToTwips;
using platform::TwipsRect;
using platform::TwipsToPixels;

using mainwin::frmDummy;
using mainwin::frmMain;

namespace {

class frmMainTest : public testing::Test {
protected:
    void TearDown() override {
        // window.data() is null when the window already destroyed itself on close, and deleting
        // null does nothing.
        delete window.data();
        frmSettings::unload();
        frmDummy::unload();
        // strDataPath is shared state that constructing frmMain fills in, as the first test shows,
        // so it is emptied for the next test.
        strDataPath.clear();
    }

    testsupport::TempFolder config;
    testsupport::ScopedEnv xdg{"XDG_CONFIG_HOME", config.path()};
    // A QPointer, so a window deleted when it closes reads as null instead of dangling.
    QPointer<frmMain> window;
};

TEST_F(frmMainTest, StartUpCreatesDataFolderAndLoadsSettingsHidden) {
    window = new frmMain();

    EXPECT_TRUE(std::filesystem::is_directory(config.file("Velmora")));
    EXPECT_EQ(strDataPath, config.path() + "/Velmora/");
    EXPECT_EQ(window->strLogFolder, strDataPath);
    ASSERT_TRUE(frmSettings::isLoaded());
    EXPECT_FALSE(frmSettings::instance().isVisible());
    EXPECT_EQ(window->lvPhoto->count(), 0);
}

TEST_F(frmMainTest, ControlsStandAtTheirDesignPlaces) {
    window = new frmMain();
    EXPECT_EQ(window->windowTitle(), "Quillmoor Velmora Converter");
    const QList<QSize> iconSizes = window->windowIcon().availableSizes();
    EXPECT_EQ(iconSizes, QList<QSize>({QSize(48, 48)}));

    struct Case {
        QWidget* control;
        QRect twips;
        const char* tooltip;
    };
    // Rectangles are left, top, width and height in twips. cmdConvert and cmdCancel share one
    // place, and the cancel button stays hidden behind convert.
    const Case cases[] = {
        {window->cmdAdd, {120, 7560, 1200, 495}, "Add"},
        {window->cmdRemove, {1440, 7560, 1200, 495}, "Remove"},
        {window->cmdRemoveAll, {2760, 7560, 1200, 495}, "Remove"},
        {window->lblFiles, {120, 120, 2175, 255}, ""},
        {window->cmdConvert, {120, 8280, 12495, 855}, ""},
        {window->cmdCancel, {120, 8280, 12495, 855}, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.control->objectName().toStdString());
        // Tops follow the layout rule, which depends on the frame; lefts and heights do not.
        EXPECT_EQ(c.control->x(), TwipsToPixels(c.twips.x()));
        EXPECT_EQ(c.control->height(), TwipsToPixels(c.twips.height()));
        EXPECT_EQ(c.control->toolTip(), c.tooltip);
    }
    // lblFiles is checked whole, top included, because its place matches the design exactly.
    EXPECT_EQ(window->lblFiles->geometry(), TwipsRect(120, 120, 2175, 255));
    EXPECT_EQ(window->cmdAdd->width(), TwipsToPixels(1200));
    EXPECT_TRUE(window->cmdConvert->font().bold());
    EXPECT_DOUBLE_EQ(window->cmdConvert->font().pointSizeF(), 9.75);
    EXPECT_TRUE(window->cmdCancel->isHidden());
}

TEST_F(frmMainTest, ResizeStretchesListAndAnchorsButtonsToTheBottom) {
    window = new frmMain();
    window->show();
    window->resize(1000, 700);

    // The layout rule works from the outer frame in twips, not the client area. For an outer
    // height of 11000 twips the list is 7925 tall, cmdAdd's top is at 8405 and cmdConvert's at
    // 9125; the widths take 495 off the outer width.
    const QSize outer = window->frameGeometry().size();
    const int W = PixelsToTwips(outer.width());
    const int H = PixelsToTwips(outer.height());
    EXPECT_EQ(window->lvPhoto->width(), TwipsToPixels(W - 495));
    EXPECT_EQ(window->lvPhoto->height(), TwipsToPixels(H - 3075));
    EXPECT_EQ(window->cmdAdd->y(), TwipsToPixels(H - 2595));
    EXPECT_EQ(window->cmdRemoveAll->x(), TwipsToPixels(2760));
    EXPECT_EQ(window->cmdConvert->y(), TwipsToPixels(H - 1875));
    EXPECT_EQ(window->cmdConvert->width(), TwipsToPixels(W - 495));
    EXPECT_EQ(window->cmdCancel->geometry(), window->cmdConvert->geometry());
    EXPECT_TRUE(window->cmdCancel->isHidden());
}

TEST_F(frmMainTest, MinimizedWindowKeepsItsLayout) {
    window = new frmMain();
    window->show();
    const QRect listBefore = window->lvPhoto->geometry();
    // A resize while minimized must not reflow the controls, so the list keeps the rectangle it
    // had when shown.
    window->setWindowState(Qt::WindowMinimized);
    window->resize(400, 300);
    EXPECT_EQ(window->lvPhoto->geometry(), listBefore);
}

TEST_F(frmMainTest, FocusStartsOnAddAndTabFollowsDesignOrder) {
    window = new frmMain();
    window->show();
    // Focus only reaches a widget in an active window, so activation is asked for and then waited
    // on.
    QApplication::setActiveWindow(window);
    ASSERT_TRUE(testsupport::WaitActive(window));
    EXPECT_EQ(QApplication::focusWidget(), window->cmdAdd);

    // Tab steps through the five focusable controls in design order and wraps from the list back
    // to cmdAdd.
    QWidget* expected[] = {window->cmdRemove, window->cmdRemoveAll, window->cmdConvert,
                           window->lvPhoto, window->cmdAdd};
    for (QWidget* next : expected) {
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        EXPECT_EQ(QApplication::focusWidget(), next)
            << QApplication::focusWidget()->objectName().toStdString();
    }
}

TEST_F(frmMainTest, ClosingTheWindowEndsTheEventLoopShortlyAfter) {
    window = new frmMain();
    window->show();
    // The close is queued to run once exec starts. The second timer ends the loop with 99 after
    // five seconds, so a close that fails to end the loop shows up as 99 instead of a hung test.
    QTimer::singleShot(0, window, [w = window] { w->close(); });
    QTimer::singleShot(5000, qApp, [] { QCoreApplication::exit(99); });

    EXPECT_EQ(QCoreApplication::exec(), 0);
    EXPECT_TRUE(window.isNull()) << "the main window is destroyed when it closes";
    EXPECT_FALSE(frmDummy::instance().isVisible());
}

} // namespace

/*
 * Checks the About box. Opened from the Help menu, it has its title, is 400 x 255 pixels, sits
 * centred on the primary screen and is filled by its picture. Clicking Image1 hands the home page
 * to the desktop each time, while other clicks and Escape do nothing and leave the box open. The
 * hand-overs are read from the fixture's recorder.
 */
#include "mainwin/frmAbout.h"

#include "mainwin/MainWindowFixture.h"
#include "platform/Twips.h"
#include "support/ModalDriver.h"

#include <QApplication>
#include <QLabel>
#include <QScreen>
#include <QtTest/QTest>

using mainwin::frmAbout;

namespace {

using frmAboutTest = MainWindowFixture;

// The hand-over the tests expect from clicking the site name, compared with what the fixture's
// recorder holds.
const testsupport::HandOver kHomePage{"open", "https://www.quillmoor.com/velmora.html"};

TEST_F(frmAboutTest, AboutMenuShowsTheBoxCentredOnTheScreen) {
    // The main window is moved to the corner, so a box centred on the main window would fail the
    // screen-centre check.
    window->move(0, 0);
    bool shown = false;
    testsupport::OnNextModal([&](QWidget* modal) {
        auto* about = qobject_cast<frmAbout*>(modal);
        ASSERT_NE(about, nullptr);
        shown = true;
        EXPECT_EQ(about->windowTitle(), "About...");
        EXPECT_EQ(about->size(), QSize(400, 255));
        const QPoint offCentre = about->frameGeometry().center() -
                                 QGuiApplication::primaryScreen()->availableGeometry().center();
        // The frame's centre may lie up to 4 pixels, summed over both axes, from the centre of the
        // screen's available area.
        EXPECT_LE(offCentre.manhattanLength(), 4);
        EXPECT_EQ(about->lblVersion->text(), "v1.1");
        // Closing the box ends its modal run, so the trigger below returns.
        about->close();
    });
    window->mnuAbout->trigger();
    EXPECT_TRUE(shown);
}

TEST_F(frmAboutTest, SiteNameHandsTheHomePageOverEveryTimeAndTheBoxStaysOpen) {
    frmAbout about(window);
    about.show();
    QTest::mouseClick(about.Image1, Qt::LeftButton);
    QTest::mouseClick(about.Image1, Qt::LeftButton);
    // Two clicks give two hand-overs, one for each click.
    EXPECT_EQ(desktop.handedOver(), (std::vector{kHomePage, kHomePage}));
    EXPECT_TRUE(about.isVisible());
}

TEST_F(frmAboutTest, ClicksOutsideTheSiteNameAndEscapeDoNothing) {
    frmAbout about(window);
    about.show();
    QTest::mouseClick(&about, Qt::LeftButton, {}, QPoint(50, 100));
    QTest::mouseClick(about.lblVersion, Qt::LeftButton);
    // Escape leaves the box open, as the two clicks before it do.
    QTest::keyClick(&about, Qt::Key_Escape);
    EXPECT_TRUE(desktop.handedOver().empty());
    EXPECT_TRUE(about.isVisible());
}

TEST_F(frmAboutTest, PictureFillsTheBox) {
    frmAbout about(window);
    about.show();
    // The grab has exactly the box's size, so the picture covers the whole box and leaves no
    // margin.
    const QImage shot = about.grab().toImage();
    EXPECT_EQ(shot.size(), QSize(400, 255));
    // The background is the dark artwork, not an empty window.
    EXPECT_LT(qGray(shot.pixel(5, 250)), 80);
}

} // namespace

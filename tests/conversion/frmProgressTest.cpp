/*
 * Checks the progress dialog of a conversion on its own, without any run converting a file. One
 * test checks the layout, captions and starting values the window is built with. The other checks
 * that neither Escape nor close() shuts the window, and that only the "Done" button, shown once
 * the run has ended, does. Each test builds the window over a plain owner widget with a photo list
 * that is empty or holds one item, next to a recorder that is expected to see nothing handed over.
 */
#include "conversion/frmProgress.h"

#include "platform/Twips.h"
#include "support/HandOverRecorder.h"

#include <QLabel>
#include <QListWidget>
#include <QProgressBar>
#include <QPushButton>
#include <QSignalSpy>
#include <QTimer>
#include <QtTest/QTest>
#include <gtest/gtest.h>

using conversion::frmProgress;

using platform::TwipsRect;
using platform::TwipsToPixels;

namespace {

class frmProgressTest : public testing::Test {
protected:
    QWidget owner;
    QListWidget lvPhoto{&owner};
    testsupport::HandOverRecorder desktop;
    // Nothing set: the window is looked at, no run converts anything.
    const conversion::RunOptions options = [] { return settings::Options{}; };
};

TEST_F(frmProgressTest, WindowStandsAsDesignedCentredOnItsOwner) {
    owner.setGeometry(130, 90, 960, 720);
    frmProgress window(&owner, lvPhoto, options);

    EXPECT_EQ(window.objectName(), "frmProgress");
    EXPECT_EQ(window.windowTitle(), "Processing...");
    EXPECT_FALSE(window.windowIcon().isNull());
    const Qt::WindowFlags flags = window.windowFlags();
    EXPECT_TRUE(flags.testFlag(Qt::WindowTitleHint));
    for (const Qt::WindowType absent :
         {Qt::WindowCloseButtonHint, Qt::WindowSystemMenuHint, Qt::WindowMinimizeButtonHint,
          Qt::WindowMaximizeButtonHint}) {
        EXPECT_FALSE(flags.testFlag(absent)) << absent;
    }
    // The client area is fixed at 7500 by 3015 twips: equal minimum and maximum sizes mean the
    // window cannot be resized.
    const QSize client(TwipsToPixels(7500), TwipsToPixels(3015));
    EXPECT_EQ(window.minimumSize(), client);
    EXPECT_EQ(window.maximumSize(), client);
    // Frame geometry is compared on both sides, so the title bar counts in both rectangles.
    EXPECT_EQ(window.frameGeometry().center(), owner.frameGeometry().center());

    struct Case {
        QWidget* control;
        const char* name;
        QRect twips;
        QString caption;
    };
    // ProgressBar1 has no caption, and its empty QString is never compared: only QLabel controls
    // have their text checked.
    const Case cases[] = {
        {window.lbImage, "lbImage", {240, 240, 6975, 375}, "Source PDF:"},
        {window.lblOutput, "lblOutput", {240, 720, 6975, 375}, "Output Folder:"},
        {window.lblStatus, "lblStatus", {240, 1200, 6975, 375}, "Status: "},
        {window.ProgressBar1, "ProgressBar1", {240, 1680, 7040, 375}, {}},
        {window.cmdCancel, "cmdCancel", {6070, 2280, 1200, 495}, "Cancel"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(c.control->objectName(), c.name);
        EXPECT_EQ(c.control->geometry(),
                  TwipsRect(c.twips.x(), c.twips.y(), c.twips.width(), c.twips.height()));
        if (auto* label = qobject_cast<QLabel*>(c.control)) {
            EXPECT_EQ(label->text(), c.caption);
        }
        // The button is the one control that takes the focus.
        EXPECT_EQ(c.control->focusPolicy() != Qt::NoFocus, c.control == window.cmdCancel);
    }
    EXPECT_EQ(window.cmdCancel->text(), "Cancel");
    EXPECT_EQ(window.cmdCancel->toolTip(), "Cancel");
    EXPECT_TRUE(window.cmdCancel->isEnabled());
    EXPECT_EQ(window.ProgressBar1->minimum(), 0);
    EXPECT_EQ(window.ProgressBar1->value(), 0);
    // The timer is set for one-second ticks but is not running in a window that has only been
    // built.
    EXPECT_EQ(window.Timer1->interval(), 1000);
    EXPECT_FALSE(window.Timer1->isActive());
}

// Escape and close() are both tried, before and after the run has ended. close() returning false
// means the close was refused, and the spy shows that the dialog never finished.
TEST_F(frmProgressTest, OnlyDoneClosesTheWindow) {
    lvPhoto.addItem("/nonexistent/Report.pdf");
    frmProgress window(&owner, lvPhoto, options);
    window.open();
    QSignalSpy finished(&window, &QDialog::finished);

    const auto expectStillOpen = [&] {
        QTest::keyClick(&window, Qt::Key_Escape);
        EXPECT_FALSE(window.close());
        EXPECT_TRUE(window.isVisible());
        EXPECT_EQ(finished.count(), 0);
    };
    expectStillOpen();

    QTest::mouseClick(window.cmdCancel, Qt::LeftButton);
    EXPECT_EQ(window.lblStatus->text(), "Conversion cancelled!");
    EXPECT_FALSE(window.cmdCancel->isEnabled());
    EXPECT_TRUE(window.isVisible());

    // The run is already cancelled, so calling the processing step directly ends it and turns the
    // button into "Done".
    window.PhotoProcessingNow();
    EXPECT_EQ(window.cmdCancel->text(), "Done");
    EXPECT_TRUE(window.cmdCancel->isEnabled());
    expectStillOpen();

    // Only this second click, on "Done", hides the window, and finished is emitted exactly once.
    QTest::mouseClick(window.cmdCancel, Qt::LeftButton);
    EXPECT_FALSE(window.isVisible());
    EXPECT_EQ(finished.count(), 1);
    // No hand-over is recorded for a cancelled run.
    EXPECT_TRUE(desktop.handedOver().empty());
}

} // namespace

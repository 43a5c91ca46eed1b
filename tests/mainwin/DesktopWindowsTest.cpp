// The windows on a real X server with a window manager, which frames them only after they are
// shown and changes the frame when a window is maximized or restored.
#include "conversion/frmProgress.h"
#include "mainwin/MainLayout.h"
#include "mainwin/MainWindowFixture.h"
#include "mainwin/frmAbout.h"
#include "platform/Twips.h"
#include "support/ModalDriver.h"
#include "support/WindowWaits.h"

#include <QApplication>
#include <QFileDialog>
#include <QFontInfo>
#include <QFontMetrics>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QScreen>
#include <QStyle>
#include <QWindow>
#include <QtTest/QTest>
#include <ostream>
#include <vector>

using conversion::frmProgress;

using settings::frmSettings;

// Declared at global scope next to QRect, so GoogleTest's printer finds it by argument-dependent
// lookup and failures show rectangles as "(x, y w x h)".
void PrintTo(const QRect& rect, std::ostream* out) {
    *out << "(" << rect.x() << ", " << rect.y() << " " << rect.width() << " x " << rect.height()
         << ")";
}

using mainwin::frmAbout;
using mainwin::frmMain;
using mainwin::LayOutMainWindow;
using mainwin::MainLayout;

namespace {

using platform::PixelsToTwips;
using platform::TwipsToPixels;

// The window's outer rectangle as the window manager reports its frame.
QRect Outer(const QWidget* window) {
    // geometry() is the client area; adding the frame margins gives the rectangle including the
    // window manager's decorations. It needs a native window handle.
    return window->geometry().marginsAdded(window->windowHandle()->frameMargins());
}

bool Framed(const QWidget* window) {
    // Margins stay null until the window manager has framed the window, so Outer means something
    // only once this holds.
    return window->windowHandle() != nullptr && !window->windowHandle()->frameMargins().isNull();
}

// Where the main window's controls stand.
std::vector<QRect> Layout(const frmMain& window) {
    // The order matches RuleLayout's, so the two vectors compare element by element.
    return {window.lvPhoto->geometry(),    window.cmdAdd->geometry(),
            window.cmdRemove->geometry(),  window.cmdRemoveAll->geometry(),
            window.cmdConvert->geometry(), window.cmdCancel->geometry()};
}

// Where the layout rule puts them for an outer size in pixels.
std::vector<QRect> RuleLayout(QSize outer) {
    // The rule works in twips from the outer size, and positions come back through the same
    // conversion. The comparison is exact, so any rounding difference fails.
    const MainLayout rule =
        LayOutMainWindow(PixelsToTwips(outer.width()), PixelsToTwips(outer.height()));
    const auto place = [](int left, int top, int width, int height) {
        return QRect(TwipsToPixels(left), TwipsToPixels(top), TwipsToPixels(width),
                     TwipsToPixels(height));
    };
    // Fixed lefts of 120, 1440 and 2760 twips and fixed button sizes sit beside the tops and
    // widths the rule computes.
    return {place(120, 360, rule.lvPhotoWidth, rule.lvPhotoHeight),
            place(120, rule.cmdAddTop, 1200, 495),
            place(1440, rule.cmdRemoveTop, 1200, 495),
            place(2760, rule.cmdRemoveAllTop, 1200, 495),
            place(120, rule.cmdConvertTop, rule.cmdConvertWidth, 855),
            place(120, rule.cmdCancelTop, rule.cmdCancelWidth, 855)};
}

// How far the centre of the window's outer rectangle lies from the centre of `area`, in each
// direction, once the window manager has framed it.
QPoint OffCentre(const QWidget* window, QRect area) {
    const QRect outer = Outer(window);
    // Doubled centres keep the arithmetic in integers before halving. An outer rectangle at x 10,
    // width 100, over an area at x 0, width 100, gives (20 + 100 - 0 - 100) / 2 = 10 pixels off.
    return QPoint(2 * outer.x() + outer.width() - 2 * area.x() - area.width(),
                  2 * outer.y() + outer.height() - 2 * area.y() - area.height()) /
           2;
}

bool WithinTwoPixels(QPoint offset) {
    // The tolerance is two pixels either way in each direction, inclusive.
    return std::abs(offset.x()) <= 2 && std::abs(offset.y()) <= 2;
}

// Waits until the window is framed and centred on `area`, and says how far off it is.
void ExpectCentred(const QWidget* window, const std::function<QRect()>& area) {
    (void)testsupport::WaitFor(
        [&] { return Framed(window) && WithinTwoPixels(OffCentre(window, area())); });
    // The wait's outcome is not checked; the checks below measure again so a failure reports the
    // offset. `area` is a function, so each poll re-reads the screen or the owner's current frame.
    ASSERT_TRUE(Framed(window));
    const QPoint offset = OffCentre(window, area());
    EXPECT_TRUE(WithinTwoPixels(offset)) << offset.x() << ", " << offset.y() << " px off";
}

QRect ScreenArea() {
    // The available geometry leaves out space reserved by panels, and a maximized window's outer
    // rectangle equals it.
    return QGuiApplication::primaryScreen()->availableGeometry();
}

class DesktopWindowsTest : public MainWindowFixture {
protected:
    void SetUp() override {
        // Every test starts only after the window is exposed and framed, so Outer includes the
        // frame from the start.
        MainWindowFixture::SetUp();
        ASSERT_TRUE(testsupport::WaitExposed(window));
        ASSERT_TRUE(testsupport::WaitFor([this] { return Framed(window); }));
    }

    // Waits until the controls stand where the rule puts them for the window's outer size.
    bool LaidOutByTheRule() const {
        // Polls because resizes and relayouts arrive asynchronously from the window manager; the
        // rule is keyed to the outer size, not the client size.
        return testsupport::WaitFor(
            [this] { return Layout(*window) == RuleLayout(Outer(window).size()); });
    }
};

TEST_F(DesktopWindowsTest, LayoutAtStartIsTheLayoutAfterAResizeToTheSameSize) {
    EXPECT_TRUE(LaidOutByTheRule()) << testing::PrintToString(Layout(*window)) << " for outer "
                                    << testing::PrintToString(Outer(window));
    const std::vector<QRect> atStart = Layout(*window);
    const QSize client = window->size();

    // Grows the client area by 120 by 90 pixels, then restores it, so the resize path must
    // reproduce the start-up layout.
    window->resize(client + QSize(120, 90));
    ASSERT_TRUE(testsupport::WaitFor([&] { return window->size() == client + QSize(120, 90); }));
    EXPECT_TRUE(LaidOutByTheRule());
    window->resize(client);
    ASSERT_TRUE(testsupport::WaitFor([&] { return window->size() == client; }));
    EXPECT_TRUE(testsupport::WaitFor([&] { return Layout(*window) == atStart; }))
        << testing::PrintToString(Layout(*window)) << " against "
        << testing::PrintToString(atStart);
}

TEST_F(DesktopWindowsTest, MaximizedAndRestoredWindowsFollowTheRuleForTheirOuterSize) {
    ASSERT_TRUE(LaidOutByTheRule());
    const std::vector<QRect> normal = Layout(*window);
    const QSize normalOuter = Outer(window).size();

    // Maximized, the window's outer rectangle is the screen's free area; so is its frame
    // another than in the normal state.
    window->setWindowState(Qt::WindowMaximized);
    ASSERT_TRUE(testsupport::WaitFor([this] { return Outer(window) == ScreenArea(); }))
        << testing::PrintToString(Outer(window));
    EXPECT_TRUE(testsupport::WaitFor([this] {
        return Layout(*window) == RuleLayout(ScreenArea().size());
    })) << testing::PrintToString(Layout(*window));

    window->setWindowState(Qt::WindowNoState);
    // Only the outer size is awaited, not the position the window returns to.
    ASSERT_TRUE(testsupport::WaitFor([&] { return Outer(window).size() == normalOuter; }))
        << testing::PrintToString(Outer(window));
    EXPECT_TRUE(testsupport::WaitFor([&] { return Layout(*window) == normal; }))
        << testing::PrintToString(Layout(*window)) << " against " << testing::PrintToString(normal);
}

TEST_F(DesktopWindowsTest, RestoringFromMinimizedAfterAResizeLaysOutTheNewSize) {
    window->setWindowState(Qt::WindowMinimized);
    ASSERT_TRUE(testsupport::WaitFor([this] { return window->isMinimized(); }));
    const std::vector<QRect> before = Layout(*window);
    // Shrinks by 150 by 100 pixels while minimized; the controls must stay put until the window is
    // restored.
    window->resize(window->size() - QSize(150, 100));
    EXPECT_EQ(Layout(*window), before) << "a minimized window keeps its controls";

    window->setWindowState(Qt::WindowNoState);
    window->activateWindow();
    ASSERT_TRUE(testsupport::WaitExposed(window));
    EXPECT_TRUE(LaidOutByTheRule()) << testing::PrintToString(Layout(*window));
    // The new size must lead to a different layout from the one before the resize.
    EXPECT_NE(Layout(*window), before);
}

TEST_F(DesktopWindowsTest, MainWindowStandsCentredOnTheScreen) {
    // ScreenArea is passed as a function, so the area is read again on each poll.
    ExpectCentred(window, ScreenArea);
}

TEST_F(DesktopWindowsTest, AboutBoxStandsCentredOnTheScreenWhereverItsOwnerIs) {
    // The owner is moved off centre first, so a box centred on its owner instead of the screen
    // would fail.
    window->move(30, 40);
    ASSERT_TRUE(testsupport::WaitFor([this] { return Outer(window).topLeft() == QPoint(30, 40); }));
    frmAbout about(window);
    about.show();
    ExpectCentred(&about, ScreenArea);
}

TEST_F(DesktopWindowsTest, ProgressWindowStandsCentredOverItsOwner) {
    window->move(60, 50);
    ASSERT_TRUE(testsupport::WaitFor([this] { return Outer(window).topLeft() == QPoint(60, 50); }));
    // The options source only returns defaults; the window just has to be shown.
    frmProgress progress(window, *window->lvPhoto, [] { return settings::Options{}; });
    progress.show();
    ExpectCentred(&progress, [this] { return Outer(window); });
}

TEST_F(DesktopWindowsTest, SettingsDialogStandsCentredOverItsOwnerWhenFirstShown) {
    window->move(90, 70);
    ASSERT_TRUE(testsupport::WaitFor([this] { return Outer(window).topLeft() == QPoint(90, 70); }));
    bool shown = false;
    testsupport::OnNextModal([&](QWidget* modal) {
        shown = true;
        // Runs while the modal is up, measuring against the owner's current frame. Hiding the
        // modal ends its loop so ShowModal returns.
        ExpectCentred(modal, [this] { return Outer(window); });
        modal->hide();
    });
    frmSettings::ShowModal(window);
    EXPECT_TRUE(shown);
}

TEST_F(DesktopWindowsTest, EnterOnTheFocusedAddOpensTheOpenDialog) {
    window->activateWindow();
    ASSERT_TRUE(testsupport::WaitActive(window));
    ASSERT_TRUE(
        testsupport::WaitFor([this] { return QApplication::focusWidget() == window->cmdAdd; }));

    bool opened = false;
    testsupport::OnNextModal([&](QWidget* modal) {
        auto* dialog = qobject_cast<QFileDialog*>(modal);
        // Only an open dialog counts; closing it without a choice leaves the list empty, as
        // checked below.
        opened = dialog != nullptr && dialog->acceptMode() == QFileDialog::AcceptOpen;
        modal->close();
    });
    // The key is sent to the window, so it reaches whichever control holds focus, here Add.
    QTest::keyClick(window->windowHandle(), Qt::Key_Return);
    EXPECT_TRUE(opened);
    EXPECT_EQ(window->lvPhoto->count(), 0);
}

// Where the label's caption is drawn, in its parent's coordinates.
QRect TextExtent(const QLabel* label) {
    // size() with no flags measures the caption's text box. alignedRect places that box in the
    // contents rectangle by the label's alignment, and pos() moves it into the parent's
    // coordinates.
    const QSize text = QFontMetrics(label->font()).size(0, label->text());
    const QRect inLabel = QStyle::alignedRect(label->layoutDirection(), label->alignment(), text,
                                              label->contentsRect());
    return inLabel.translated(label->pos());
}

// Every label's caption shows whole: no control drawn above the label reaches into the text,
// and every pixel of ink that the label draws on its own is ink in the window too.
void ExpectNoLabelCovered(QWidget* window) {
    const QImage shot = window->grab().toImage();
    for (QLabel* label : window->findChildren<QLabel*>()) {
        SCOPED_TRACE(label->objectName().toStdString());
        QWidget* parent = label->parentWidget();
        // children() lists siblings in stacking order, with later ones drawn above, so only those
        // after the label can cover it.
        const QObjectList& stack = parent->children();
        const QRect text = TextExtent(label);
        for (auto above = stack.begin() + stack.indexOf(label) + 1; above != stack.end(); ++above) {
            auto* control = qobject_cast<QWidget*>(*above);
            if (control != nullptr && control->isVisible()) {
                EXPECT_FALSE(control->geometry().intersects(text))
                    << control->objectName().toStdString() << " covers the text";
            }
        }
        // The label is rendered on its own. A pixel with gray below 128 is ink, and each such
        // pixel must still be dark at the same place in the window's shot.
        const QImage alone = label->grab().toImage();
        const QPoint origin = label->mapTo(window, QPoint(0, 0));
        int covered = 0;
        for (int y = 0; y < alone.height(); ++y) {
            for (int x = 0; x < alone.width(); ++x) {
                const bool ink = qGray(alone.pixel(x, y)) < 128;
                if (ink && qGray(shot.pixel(origin.x() + x, origin.y() + y)) >= 128) {
                    ++covered;
                }
            }
        }
        EXPECT_EQ(covered, 0) << "pixels of the caption covered";
    }
}

TEST_F(DesktopWindowsTest, NoLabelTextIsCoveredByAnotherControl) {
    // The pixel comparison depends on the font, so the expected family is checked first.
    EXPECT_EQ(QFontInfo(QApplication::font()).family(), "DejaVu Sans");

    {
        SCOPED_TRACE("frmMain");
        ExpectNoLabelCovered(window);
    }
    {
        SCOPED_TRACE("frmSettings");
        frmSettings& settings = frmSettings::instance();
        // Shown without its modal loop, so the dialog is hidden again before the next block.
        settings.show();
        ASSERT_TRUE(testsupport::WaitExposed(&settings));
        ExpectNoLabelCovered(&settings);
        settings.hide();
    }
    {
        SCOPED_TRACE("frmProgress");
        frmProgress progress(window, *window->lvPhoto, [] { return settings::Options{}; });
        progress.show();
        ASSERT_TRUE(testsupport::WaitExposed(&progress));
        ExpectNoLabelCovered(&progress);
    }
}

} // namespace

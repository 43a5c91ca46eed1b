/*
 * Drives the settings dialog as a user would: shown modally over an owner window through
 * ShowModal, then clicked, keyed, and answered through a scripted folder browser and message box.
 * Each test checks the controls, CurrentOptions and the text of settings.ini. ShowAndDrive
 * registers its handler with OnNextModal before calling ShowModal, so the handler runs inside the
 * dialog's modal loop and must hide or close the dialog for ShowModal to return. SetUp points
 * strDataPath and HOME at a fresh folder, and TearDown unloads the dialog, so every test starts
 * before the dialog is created.
 */
#include "settings/frmSettings.h"

#include "platform/Twips.h"
#include "settings/DataFolder.h"
#include "settings/SettingsFile.h"
#include "support/FolderBrowserDriver.h"
#include "support/HeldLock.h"
#include "support/ModalDriver.h"
#include "support/OrdinaryUser.h"
#include "support/TempFolder.h"
#include "support/WindowWaits.h"

#include <QApplication>
#include <QDialogButtonBox>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollBar>
#include <QStyle>
#include <QStyleOptionButton>
#include <QStyleOptionSlider>
#include <QTimer>
#include <QtTest/QTest>
#include <algorithm>
#include <chrono>
#include <filesystem>
#include <functional>
#include <gtest/gtest.h>
#include <memory>
#include <string>
#include <tuple>
#include <vector>

using settings::frmSettings;
using settings::Options;
using settings::strDataPath;

using platform::TwipsRect;
using platform::TwipsToPixels;
using testsupport::ReadFile;

using testsupport::MakeFolderOfLength;

namespace {

// Answers the next folder browser: selects `folder` in its tree and presses OK, or presses
// Cancel when `folder` is empty. `then` runs first, while it is open.
void AnswerNextChooser(const std::string& folder, std::function<void()> then = {}) {
    testsupport::AnswerNextFolderBrowser(folder, std::move(then));
}

std::string NameOf(const QWidget* widget) {
    // A null widget gives "(none)", so a missing focus still shows plainly in a failure message.
    return widget == nullptr ? "(none)" : widget->objectName().toStdString();
}

// Presses a key on the control of `window` that holds the focus.
void PressKey(QWidget& window, Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
    // ASSERT_NE returns only from this function; the calling test records the failure and goes on.
    QWidget* focused = window.focusWidget();
    ASSERT_NE(focused, nullptr);
    QTest::keyClick(focused, key, modifiers);
}

void ExpectOptions(const Options& actual, const Options& expected) {
    // Fields are compared one by one, so a failure names the field that differs.
    EXPECT_EQ(actual.txtOutputFolder, expected.txtOutputFolder);
    EXPECT_EQ(actual.sldJPGQuality, expected.sldJPGQuality);
    EXPECT_EQ(actual.rbJPG24bpp, expected.rbJPG24bpp);
    EXPECT_EQ(actual.rbJPG8bpp, expected.rbJPG8bpp);
}

// Where a point of the scroll bar's part `part` lies, in the scroll bar's own coordinates.
QRect ScrollBarPart(QScrollBar* bar, QStyle::SubControl part) {
    // The style option is filled from the bar's current range, steps and position, with the
    // horizontal state flag. The rectangle the style returns is therefore where the bar draws that
    // part right now.
    QStyleOptionSlider option;
    option.initFrom(bar);
    option.orientation = bar->orientation();
    option.minimum = bar->minimum();
    option.maximum = bar->maximum();
    option.sliderPosition = bar->sliderPosition();
    option.sliderValue = bar->value();
    option.singleStep = bar->singleStep();
    option.pageStep = bar->pageStep();
    option.subControls = QStyle::SC_All;
    if (bar->orientation() == Qt::Horizontal) {
        option.state |= QStyle::State_Horizontal;
    }
    return bar->style()->subControlRect(QStyle::CC_ScrollBar, &option, part, bar);
}

class frmSettingsTest : public testing::Test {
protected:
    // Every test's settings.ini lives in this fixture's fresh folder.
    void SetUp() override { strDataPath = data.path() + "/"; }

    void TearDown() override {
        frmSettings::unload();
        strDataPath.clear();
    }

    std::string SettingsPath() const { return data.file("settings.ini"); }

    std::string SettingsText() const {
        // The "(no file)" marker keeps a missing file apart from an empty one when texts are
        // compared.
        return std::filesystem::exists(SettingsPath()) ? ReadFile(SettingsPath()) : "(no file)";
    }

    void StoreSettings(const std::string& text) const {
        testsupport::WriteFile(SettingsPath(), text);
    }

    // Stored reads through LoadIni, so the same trimming and 254-byte limit apply to what it
    // returns.
    static std::string Stored(const std::string& key) { return settings::LoadIni("Options", key); }

    // Shows the dialog through ShowModal over `owner` and runs `whileShown` on it once it is
    // up. `whileShown` must end by hiding or closing it.
    void ShowAndDrive(std::function<void(frmSettings&)> whileShown) {
        bool ran = false;
        testsupport::OnNextModal([&](QWidget* modal) {
            // QPointer turns null if the dialog object is destroyed while whileShown runs. The
            // checks after it therefore never touch a deleted dialog.
            QPointer<frmSettings> dialog = qobject_cast<frmSettings*>(modal);
            if (dialog.isNull()) {
                ADD_FAILURE() << "expected the settings dialog";
                // Closing the unexpected window ends its modal loop, so the test fails rather than
                // hangs.
                modal->close();
                return;
            }
            ran = true;
            // Offscreen, the focus arrives a little after the activation.
            EXPECT_TRUE(testsupport::WaitActive(dialog));
            EXPECT_TRUE(QTest::qWaitFor([] { return QApplication::focusWidget() != nullptr; }));
            whileShown(*dialog);
            if (!dialog.isNull() && dialog->isVisible()) {
                ADD_FAILURE() << "the settings dialog stayed open";
                // Hiding the dialog ends its modal loop, so ShowModal returns and the test can
                // finish.
                dialog->hide();
            }
        });
        // The owner stands for the main window, active whenever the user opens the dialog.
        owner.show();
        owner.activateWindow();
        EXPECT_TRUE(testsupport::WaitActive(&owner));
        frmSettings::ShowModal(&owner);
        // If ran is still false, ShowModal returned without the handler ever seeing the settings
        // dialog.
        EXPECT_TRUE(ran);
    }

    // Options lists its fields as folder, quality, rbJPG24bpp, rbJPG8bpp. The design values are
    // therefore 24bpp set and 8bpp clear, with quality 75 and a folder under the data folder.
    Options design() const { return Options{data.path() + "/Velmora", 75, true, false}; }

    testsupport::TempFolder data;
    testsupport::ScopedEnv home{"HOME", data.path()};
    QWidget owner;
};

constexpr const char* kStoredSettings = "[Options]\n"
                                        "rbJPG8bpp=True\n"
                                        "rbJPG24bpp=False\n"
                                        "sldJPGQuality=30\n"
                                        "txtOutputFolder=/stored/folder\n";
// These are kStoredSettings as Options. Since rbJPG8bpp=True in the file, true goes in the fourth
// field.
const Options kStoredOptions{"/stored/folder", 30, false, true};

// Every position is given in twips and converted through TwipsRect. The window has one fixed size:
// its minimum, maximum and current size are equal. No button is the default, so Enter can reach
// only the focused button. The quality control is a scroll bar from 1 to 100 that moves by 1 for
// both line and page steps.
TEST_F(frmSettingsTest, WindowAndControlsStandAsDesigned) {
    frmSettings& dialog = frmSettings::instance();
    EXPECT_EQ(dialog.windowTitle(), "Settings...");
    EXPECT_FALSE(dialog.windowIcon().isNull());
    const Qt::WindowFlags flags = dialog.windowFlags();
    EXPECT_TRUE(flags.testFlag(Qt::WindowCloseButtonHint));
    EXPECT_FALSE(flags.testFlag(Qt::WindowMinimizeButtonHint));
    EXPECT_FALSE(flags.testFlag(Qt::WindowMaximizeButtonHint));
    const QSize client(TwipsToPixels(8220), TwipsToPixels(5100));
    EXPECT_EQ(dialog.size(), client);
    EXPECT_EQ(dialog.minimumSize(), client);
    EXPECT_EQ(dialog.maximumSize(), client);

    struct Case {
        QWidget* control;
        QRect twips;
        const char* text;
        const char* tooltip;
    };
    const Case cases[] = {
        {dialog.lblOutputFolder, {240, 240, 1695, 375}, "Output Folder:", ""},
        {dialog.txtOutputFolder, {240, 480, 6495, 375}, "", ""},
        {dialog.cmdBrowse, {6840, 360, 1200, 495}, "Browse", ""},
        {dialog.lblJPGSettings, {240, 1440, 1695, 375}, "JPG Settings:", ""},
        {dialog.lblQuality, {240, 1850, 1695, 375}, "Quality:", ""},
        {dialog.sldJPGQuality, {1320, 1800, 4935, 255}, "", ""},
        {dialog.lblJPGValue, {6410, 1850, 375, 375}, "75", ""},
        {dialog.lblColorDepth, {240, 2520, 1695, 375}, "Color Depth:", ""},
        {dialog.rbJPG8bpp, {1320, 2520, 1935, 255}, "Grayscale - 8 bpp", ""},
        {dialog.rbJPG24bpp, {3720, 2520, 2175, 255}, "RGB - 24 bpp", ""},
        {dialog.cmdOK, {5520, 4320, 1200, 495}, "OK", "OK"},
        {dialog.cmdCancel, {6840, 4320, 1200, 495}, "Cancel", "Cancel"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.control->objectName().toStdString());
        EXPECT_EQ(c.control->parentWidget(), &dialog);
        EXPECT_EQ(c.control->geometry(),
                  TwipsRect(c.twips.x(), c.twips.y(), c.twips.width(), c.twips.height()));
        // The edit and the scroll bar are skipped for text, since neither carries a fixed caption.
        if (c.control != dialog.txtOutputFolder && c.control != dialog.sldJPGQuality) {
            EXPECT_EQ(c.control->property("text").toString(), c.text);
        }
        EXPECT_EQ(c.control->toolTip(), c.tooltip);
    }
    for (QPushButton* button : {dialog.cmdBrowse, dialog.cmdOK, dialog.cmdCancel}) {
        EXPECT_FALSE(button->isDefault());
    }
    EXPECT_FALSE(dialog.txtOutputFolder->isEnabled());
    EXPECT_EQ(dialog.sldJPGQuality->orientation(), Qt::Horizontal);
    EXPECT_EQ(dialog.sldJPGQuality->minimum(), 1);
    EXPECT_EQ(dialog.sldJPGQuality->maximum(), 100);
    EXPECT_EQ(dialog.sldJPGQuality->singleStep(), 1);
    EXPECT_EQ(dialog.sldJPGQuality->pageStep(), 1);
}

// The design values come from the dialog itself, since this test never writes settings.ini.
TEST_F(frmSettingsTest, FirstUseCreatesItHiddenWithTheDesignValues) {
    EXPECT_FALSE(frmSettings::isLoaded());
    frmSettings& dialog = frmSettings::instance();
    EXPECT_TRUE(frmSettings::isLoaded());
    EXPECT_FALSE(dialog.isVisible());
    ExpectOptions(dialog.CurrentOptions(), design());
    EXPECT_EQ(dialog.lblJPGValue->text(), "75");
}

// The first showing centres the dialog over its owner with the focus on Browse. Later showings
// reuse that place even when the owner has moved.
TEST_F(frmSettingsTest, FirstShowingCentresOverTheOwnerWithFocusOnBrowse) {
    // Inside the screen, which would otherwise push the dialog back onto it.
    owner.setGeometry(150, 100, 600, 450);

    QRect firstPlace;
    ShowAndDrive([&](frmSettings& dialog) {
        firstPlace = dialog.frameGeometry();
        EXPECT_TRUE(dialog.isModal());
        EXPECT_EQ(NameOf(QApplication::focusWidget()), "cmdBrowse");
        QTest::mouseClick(dialog.cmdOK, Qt::LeftButton);
    });
    // Up to 2 pixels of rounding are allowed between the two centres.
    EXPECT_LE((firstPlace.center() - owner.frameGeometry().center()).manhattanLength(), 2);
    ASSERT_TRUE(frmSettings::isLoaded());
    EXPECT_FALSE(frmSettings::instance().isVisible());

    owner.move(20, 30);
    ShowAndDrive([&](frmSettings& dialog) {
        EXPECT_EQ(dialog.frameGeometry(), firstPlace);
        QTest::mouseClick(dialog.cmdOK, Qt::LeftButton);
    });
}

// Only the checked option of the pair is a tab stop: 24bpp by design. After Left checks 8bpp, Tab
// from 8bpp goes on to OK.
TEST_F(frmSettingsTest, TabVisitsTheControlsInOrderAndArrowsMoveWithinTheOptionPair) {
    std::vector<std::string> visited;
    ShowAndDrive([&](frmSettings& dialog) {
        visited.push_back(NameOf(dialog.focusWidget()));
        for (int step = 0; step < 5; ++step) {
            PressKey(dialog, Qt::Key_Tab);
            visited.push_back(NameOf(dialog.focusWidget()));
        }
        // This sixth Tab goes from Browse back to the pair, to the checked 24bpp option.
        PressKey(dialog, Qt::Key_Tab);
        ASSERT_EQ(dialog.focusWidget(), dialog.rbJPG24bpp);
        PressKey(dialog, Qt::Key_Left);
        EXPECT_EQ(dialog.focusWidget(), dialog.rbJPG8bpp);
        EXPECT_TRUE(dialog.rbJPG8bpp->isChecked());
        EXPECT_FALSE(dialog.rbJPG24bpp->isChecked());
        PressKey(dialog, Qt::Key_Tab);
        EXPECT_EQ(dialog.focusWidget(), dialog.cmdOK);
        dialog.hide();
    });
    const std::vector<std::string> order = {"cmdBrowse", "rbJPG24bpp",    "cmdOK",
                                            "cmdCancel", "sldJPGQuality", "cmdBrowse"};
    EXPECT_EQ(visited, order);
}

// Escape does not cancel, and Enter activates only the focused button. On Browse it opens the
// browser, on an option it does nothing, and on Cancel it cancels.
TEST_F(frmSettingsTest, EnterPressesOnlyTheFocusedButtonAndEscapeDoesNothing) {
    StoreSettings(kStoredSettings);
    frmSettings::instance().ApplyOptions(settings::LoadSettings());
    // This change is made before the dialog is shown. Cancel must still bring back the stored
    // quality of 30.
    frmSettings::instance().sldJPGQuality->setValue(90);

    bool chooserShown = false;
    ShowAndDrive([&](frmSettings& dialog) {
        PressKey(dialog, Qt::Key_Escape);
        // Pending events run before the check, so a close that Escape had queued would already
        // have happened.
        QCoreApplication::processEvents();
        EXPECT_TRUE(dialog.isVisible());

        ASSERT_EQ(dialog.focusWidget(), dialog.cmdBrowse);
        AnswerNextChooser("", [&] { chooserShown = true; });
        PressKey(dialog, Qt::Key_Return);
        EXPECT_TRUE(chooserShown);
        EXPECT_TRUE(dialog.isVisible());

        PressKey(dialog, Qt::Key_Tab);
        // The stored file checks 8bpp, so 8bpp is the pair's tab stop after Browse.
        ASSERT_EQ(dialog.focusWidget(), dialog.rbJPG8bpp);
        PressKey(dialog, Qt::Key_Return);
        PressKey(dialog, Qt::Key_Enter, Qt::KeypadModifier);
        EXPECT_TRUE(dialog.isVisible());

        PressKey(dialog, Qt::Key_Tab);
        PressKey(dialog, Qt::Key_Tab);
        ASSERT_EQ(dialog.focusWidget(), dialog.cmdCancel);
        PressKey(dialog, Qt::Key_Return);
    });

    // Cancel ran, not OK: the edit is undone and nothing was written.
    ExpectOptions(frmSettings::instance().CurrentOptions(), kStoredOptions);
    EXPECT_EQ(SettingsText(), kStoredSettings);
}

// The clicks go to the window at a point, as a user's do, so that whatever control lies on top
// there takes them: a caption drawn over an option must let them through to the option.
TEST_F(frmSettingsTest, AClickAnywhereOnAnOptionSetsIt) {
    frmSettings& dialog = frmSettings::instance();
    dialog.show();
    ASSERT_TRUE(testsupport::WaitExposed(&dialog));
    // The indicator is the option's circle, in the option's own coordinates, as its style lays it
    // out.
    const auto indicator = [](QRadioButton* option) {
        QStyleOptionButton look;
        look.initFrom(option);
        return option->style()->subElementRect(QStyle::SE_RadioButtonIndicator, &look, option);
    };
    struct Case {
        const char* where;
        QRadioButton* option;
        QRadioButton* other;
        QPoint point;
    };
    const std::vector<Case> cases = {
        {"Grayscale, its circle's left edge", dialog.rbJPG8bpp, dialog.rbJPG24bpp,
         indicator(dialog.rbJPG8bpp).center() - QPoint(indicator(dialog.rbJPG8bpp).width() / 3, 0)},
        {"RGB, its circle", dialog.rbJPG24bpp, dialog.rbJPG8bpp,
         indicator(dialog.rbJPG24bpp).center()},
        {"Grayscale, its circle", dialog.rbJPG8bpp, dialog.rbJPG24bpp,
         indicator(dialog.rbJPG8bpp).center()},
        {"RGB, its caption", dialog.rbJPG24bpp, dialog.rbJPG8bpp,
         dialog.rbJPG24bpp->rect().center()},
        {"Grayscale, its caption", dialog.rbJPG8bpp, dialog.rbJPG24bpp,
         dialog.rbJPG8bpp->rect().center()},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.where);
        // The other option is checked first, so every click has a state to change.
        c.other->setChecked(true);
        QTest::mouseClick(dialog.windowHandle(), Qt::LeftButton, Qt::NoModifier,
                          c.option->mapTo(&dialog, c.point));
        EXPECT_TRUE(c.option->isChecked());
        EXPECT_FALSE(c.other->isChecked());
    }
}

// While the thumb is dragged its position moves but the value stays at 75, so the label keeps
// showing 75. On release the value and the label take the dropped position. Then each arrow,
// trough click and arrow key moves the value by exactly 1, since the line and page steps are both
// 1.
TEST_F(frmSettingsTest, QualityLabelFollowsTheThumbOnReleaseNotDuringTheDrag) {
    frmSettings& dialog = frmSettings::instance();
    dialog.show();
    ASSERT_TRUE(testsupport::WaitExposed(&dialog));
    QScrollBar* bar = dialog.sldJPGQuality;

    const QPoint thumb = ScrollBarPart(bar, QStyle::SC_ScrollBarSlider).center();
    QTest::mousePress(bar, Qt::LeftButton, Qt::NoModifier, thumb);
    QTest::mouseMove(bar, thumb + QPoint(40, 0));
    EXPECT_GT(bar->sliderPosition(), 75);
    EXPECT_EQ(bar->value(), 75);
    EXPECT_EQ(dialog.lblJPGValue->text(), "75");
    QTest::mouseRelease(bar, Qt::LeftButton, Qt::NoModifier, thumb + QPoint(40, 0));
    const int dropped = bar->value();
    EXPECT_GT(dropped, 75);
    EXPECT_EQ(dialog.lblJPGValue->text(), QString::number(dropped));

    // Each closure measures the part when it runs, after the thumb has moved, not when the table
    // is built.
    const auto click = [bar](QStyle::SubControl part) {
        return [bar, part] {
            QTest::mouseClick(bar, Qt::LeftButton, Qt::NoModifier,
                              ScrollBarPart(bar, part).center());
        };
    };
    const auto press = [bar](Qt::Key key) { return [bar, key] { QTest::keyClick(bar, key); }; };
    const std::tuple<const char*, std::function<void()>, int> steps[] = {
        {"right arrow", click(QStyle::SC_ScrollBarAddLine), +1},
        {"left arrow", click(QStyle::SC_ScrollBarSubLine), -1},
        {"trough right of the thumb", click(QStyle::SC_ScrollBarAddPage), +1},
        {"trough left of the thumb", click(QStyle::SC_ScrollBarSubPage), -1},
        {"Right key", press(Qt::Key_Right), +1},
        {"Left key", press(Qt::Key_Left), -1},
    };
    for (const auto& [what, act, change] : steps) {
        SCOPED_TRACE(what);
        const int before = bar->value();
        act();
        EXPECT_EQ(bar->value(), before + change);
        EXPECT_EQ(dialog.lblJPGValue->text(), QString::number(before + change));
    }
}

// End and Home reach the ends, and one more key and one more arrow click past an end leave the
// value there. OK then stores that end as its text, "100" or "1".
TEST_F(frmSettingsTest, QualityStopsAtOneAndHundredAndOkWritesThem) {
    struct End {
        Qt::Key toEnd;
        Qt::Key beyond;
        QStyle::SubControl arrowBeyond;
        const char* written;
    };
    const End ends[] = {
        {Qt::Key_End, Qt::Key_Right, QStyle::SC_ScrollBarAddLine, "100"},
        {Qt::Key_Home, Qt::Key_Left, QStyle::SC_ScrollBarSubLine, "1"},
    };
    for (const End& end : ends) {
        SCOPED_TRACE(end.written);
        ShowAndDrive([&](frmSettings& dialog) {
            QScrollBar* bar = dialog.sldJPGQuality;
            QTest::keyClick(bar, end.toEnd);
            QTest::keyClick(bar, end.beyond);
            QTest::mouseClick(bar, Qt::LeftButton, Qt::NoModifier,
                              ScrollBarPart(bar, end.arrowBeyond).center());
            EXPECT_EQ(QString::number(bar->value()), end.written);
            EXPECT_EQ(dialog.lblJPGValue->text(), end.written);
            QTest::mouseClick(dialog.cmdOK, Qt::LeftButton);
        });
        EXPECT_EQ(Stored("sldJPGQuality"), end.written);
    }
}

// OK writes all four keys even when nothing changed. Since the test stores no file, they go into a
// new one in the order 8bpp, 24bpp, quality, folder.
TEST_F(frmSettingsTest, OkWithoutChangeRewritesAllFourKeysInOrder) {
    ShowAndDrive([](frmSettings& dialog) { QTest::mouseClick(dialog.cmdOK, Qt::LeftButton); });

    // Written into a new file, the keys stand in the order they were written.
    const std::string text = SettingsText();
    const std::size_t positions[] = {text.find("rbJPG8bpp"), text.find("rbJPG24bpp"),
                                     text.find("sldJPGQuality"), text.find("txtOutputFolder")};
    EXPECT_NE(positions[0], std::string::npos) << text;
    EXPECT_TRUE(std::is_sorted(std::begin(positions), std::end(positions))) << text;
    EXPECT_EQ(Stored("rbJPG8bpp"), "False");
    EXPECT_EQ(Stored("rbJPG24bpp"), "True");
    EXPECT_EQ(Stored("sldJPGQuality"), "75");
    EXPECT_EQ(Stored("txtOutputFolder"), design().txtOutputFolder);

    // Values stored in other forms come back in the dialog's own.
    StoreSettings("[Options]\n"
                  "rbJPG8bpp=yes\n"
                  "rbJPG24bpp=False\n"
                  "sldJPGQuality=+042\n"
                  "txtOutputFolder=\n");
    // "yes" reads as true because only an exact False clears a flag, and "+042" reads as 42. OK
    // then writes both values back as True and 42.
    frmSettings::instance().ApplyOptions(settings::LoadSettings());
    ShowAndDrive([](frmSettings& dialog) { QTest::mouseClick(dialog.cmdOK, Qt::LeftButton); });
    EXPECT_EQ(Stored("rbJPG8bpp"), "True");
    EXPECT_EQ(Stored("rbJPG24bpp"), "False");
    EXPECT_EQ(Stored("sldJPGQuality"), "42");
    EXPECT_EQ(Stored("txtOutputFolder"), "");
    // The quality line itself must be rewritten, not merely read back as 42 through trimming.
    EXPECT_NE(SettingsText().find("sldJPGQuality=42"), std::string::npos) << SettingsText();
}

// The browser answers with the new folder, 8bpp is clicked, and one Left key moves the quality
// from 75 to 74. After an unload, reloading the file must give the same options.
TEST_F(frmSettingsTest, OkKeepsTheOptionsForTheNextStart) {
    const std::string chosen = data.file("out");
    std::filesystem::create_directory(chosen);
    ShowAndDrive([&](frmSettings& dialog) {
        AnswerNextChooser(chosen);
        QTest::mouseClick(dialog.cmdBrowse, Qt::LeftButton);
        QTest::mouseClick(dialog.rbJPG8bpp, Qt::LeftButton);
        dialog.sldJPGQuality->setFocus();
        PressKey(dialog, Qt::Key_Left);
        QTest::mouseClick(dialog.cmdOK, Qt::LeftButton);
    });
    const Options confirmed{chosen, 74, false, true};
    ExpectOptions(frmSettings::instance().CurrentOptions(), confirmed);

    frmSettings::unload();
    frmSettings::instance().ApplyOptions(settings::LoadSettings());
    ExpectOptions(frmSettings::instance().CurrentOptions(), confirmed);
    EXPECT_EQ(frmSettings::instance().lblJPGValue->text(), "74");
}

// A file with two Falses leaves both options clear, and OK writes both Falses back. Once the user
// sets an option, clicking it again or pressing Space keeps it set. Clicking the other option
// moves the check.
TEST_F(frmSettingsTest, BothOptionsClearAfterLoadingFalseFalseUntilTheUserSetsOne) {
    StoreSettings("[Options]\nrbJPG8bpp=False\nrbJPG24bpp=False\nsldJPGQuality=75\n");
    frmSettings::instance().ApplyOptions(settings::LoadSettings());
    frmSettings& dialog = frmSettings::instance();
    EXPECT_FALSE(dialog.rbJPG8bpp->isChecked());
    EXPECT_FALSE(dialog.rbJPG24bpp->isChecked());

    ShowAndDrive([](frmSettings& shown) {
        EXPECT_FALSE(shown.rbJPG8bpp->isChecked());
        EXPECT_FALSE(shown.rbJPG24bpp->isChecked());
        QTest::mouseClick(shown.cmdOK, Qt::LeftButton);
    });
    EXPECT_EQ(Stored("rbJPG8bpp"), "False");
    EXPECT_EQ(Stored("rbJPG24bpp"), "False");

    ShowAndDrive([](frmSettings& shown) {
        QTest::mouseClick(shown.rbJPG8bpp, Qt::LeftButton);
        QTest::mouseClick(shown.rbJPG8bpp, Qt::LeftButton);
        QTest::keyClick(shown.rbJPG8bpp, Qt::Key_Space);
        EXPECT_TRUE(shown.rbJPG8bpp->isChecked());
        EXPECT_FALSE(shown.rbJPG24bpp->isChecked());
        QTest::mouseClick(shown.rbJPG24bpp, Qt::LeftButton);
        EXPECT_FALSE(shown.rbJPG8bpp->isChecked());
        EXPECT_TRUE(shown.rbJPG24bpp->isChecked());
        QTest::mouseClick(shown.cmdOK, Qt::LeftButton);
    });
    EXPECT_EQ(Stored("rbJPG8bpp"), "False");
    EXPECT_EQ(Stored("rbJPG24bpp"), "True");
}

// Cancel right after an OK goes back to the values that OK confirmed, not to those loaded at the
// start, and it writes nothing.
TEST_F(frmSettingsTest, CancelRightAfterOkChangesNothing) {
    StoreSettings(kStoredSettings);
    frmSettings::instance().ApplyOptions(settings::LoadSettings());
    ShowAndDrive([](frmSettings& dialog) {
        QTest::mouseClick(dialog.rbJPG24bpp, Qt::LeftButton);
        QTest::keyClick(dialog.sldJPGQuality, Qt::Key_End);
        QTest::mouseClick(dialog.cmdOK, Qt::LeftButton);
    });
    const Options confirmed{"/stored/folder", 100, true, false};
    const std::string written = SettingsText();

    ShowAndDrive([](frmSettings& dialog) { QTest::mouseClick(dialog.cmdCancel, Qt::LeftButton); });
    ExpectOptions(frmSettings::instance().CurrentOptions(), confirmed);
    EXPECT_EQ(frmSettings::instance().lblJPGValue->text(), "100");
    EXPECT_EQ(SettingsText(), written);
}

// Cancel drops a browsed folder, a changed option and a changed quality, and puts the stored
// values back without touching the file.
TEST_F(frmSettingsTest, CancelAfterEditsRestoresTheStoredValues) {
    StoreSettings(kStoredSettings);
    frmSettings::instance().ApplyOptions(settings::LoadSettings());
    const std::string elsewhere = data.file("elsewhere");
    std::filesystem::create_directory(elsewhere);

    ShowAndDrive([&](frmSettings& dialog) {
        AnswerNextChooser(elsewhere);
        QTest::mouseClick(dialog.cmdBrowse, Qt::LeftButton);
        QTest::mouseClick(dialog.rbJPG24bpp, Qt::LeftButton);
        QTest::keyClick(dialog.sldJPGQuality, Qt::Key_Home);
        ExpectOptions(dialog.CurrentOptions(), Options{elsewhere, 1, true, false});
        QTest::mouseClick(dialog.cmdCancel, Qt::LeftButton);
    });

    ExpectOptions(frmSettings::instance().CurrentOptions(), kStoredOptions);
    EXPECT_EQ(frmSettings::instance().lblJPGValue->text(), "30");
    EXPECT_EQ(SettingsText(), kStoredSettings);
}

// A browser closed with Cancel leaves the dialog open and its folder unchanged.
TEST_F(frmSettingsTest, BrowseCancelledLeavesTheFolder) {
    ShowAndDrive([&](frmSettings& dialog) {
        AnswerNextChooser("");
        QTest::mouseClick(dialog.cmdBrowse, Qt::LeftButton);
        EXPECT_TRUE(dialog.isVisible());
        EXPECT_EQ(dialog.txtOutputFolder->text().toStdString(), design().txtOutputFolder);
        QTest::mouseClick(dialog.cmdOK, Qt::LeftButton);
    });
}

// A 254-byte folder from the browser is taken whole. A 255-byte folder is refused with a message
// and the earlier folder stays.
TEST_F(frmSettingsTest, BrowseTakes254BytePathAndReports255ByteOneAsNumber5) {
    const std::string fits = MakeFolderOfLength(data.file("fits"), 254);
    const std::string tooLong = MakeFolderOfLength(data.file("long"), 255);
    std::shared_ptr<testsupport::ShownMessage> message;

    ShowAndDrive([&](frmSettings& dialog) {
        AnswerNextChooser(fits);
        QTest::mouseClick(dialog.cmdBrowse, Qt::LeftButton);
        EXPECT_EQ(dialog.txtOutputFolder->text().toStdString(), fits);

        // The message box answer is armed from inside the browser, while the browser is still open
        // and before the dialog reacts to the long folder.
        AnswerNextChooser(tooLong, [&] { message = testsupport::AcceptNextMessageBox(); });
        QTest::mouseClick(dialog.cmdBrowse, Qt::LeftButton);
        EXPECT_TRUE(dialog.isVisible());
        EXPECT_EQ(dialog.txtOutputFolder->text().toStdString(), fits);
        QTest::mouseClick(dialog.cmdOK, Qt::LeftButton);
    });

    ASSERT_TRUE(message && message->shown);
    EXPECT_EQ(message->text, "5\nInvalid procedure call or argument");
    EXPECT_EQ(message->title, "VELMORA");
    EXPECT_EQ(message->icon, QMessageBox::NoIcon);
    EXPECT_EQ(message->buttonCount, 1);
}

// The close box unloads the dialog at once and writes nothing. The next instance() then builds a
// new dialog with the design values, and only its Cancel reads the stored values back from
// settings.ini.
TEST_F(frmSettingsTest, CloseBoxDropsTheValuesUntilCancelReloadsThem) {
    StoreSettings(kStoredSettings);
    frmSettings::instance().ApplyOptions(settings::LoadSettings());

    bool unloadedAtOnce = false;
    ShowAndDrive([&](frmSettings& dialog) {
        QTest::keyClick(dialog.sldJPGQuality, Qt::Key_End);
        dialog.close();
        unloadedAtOnce = !frmSettings::isLoaded();
    });
    EXPECT_TRUE(unloadedAtOnce);
    EXPECT_EQ(SettingsText(), kStoredSettings);

    // What a conversion reads now is the design, whatever settings.ini holds.
    ExpectOptions(frmSettings::instance().CurrentOptions(), design());

    ShowAndDrive([&](frmSettings& dialog) {
        ExpectOptions(dialog.CurrentOptions(), design());
        EXPECT_EQ(dialog.lblJPGValue->text(), "75");
        QTest::mouseClick(dialog.cmdCancel, Qt::LeftButton);
    });
    ExpectOptions(frmSettings::instance().CurrentOptions(), kStoredOptions);
    EXPECT_EQ(SettingsText(), kStoredSettings);
}

// `piece` repeated to exactly `length` bytes (the last one cut where the length falls).
std::string Repeated(const std::string& piece, std::size_t length) {
    // The last piece may be cut in the middle of a character when the length falls there.
    std::string text;
    while (text.size() < length) {
        text += piece;
    }
    text.resize(length);
    return text;
}

std::string StoredWithFolder(const std::string& folder) {
    return "[Options]\nrbJPG8bpp=False\nrbJPG24bpp=True\nsldJPGQuality=75\ntxtOutputFolder=" +
           folder + "\n";
}

// A folder must pass through a load and an OK without a byte changing. The hand-written 300-byte
// folder is cut on loading, and OK writes the cut folder back in place of the stored one.
TEST_F(frmSettingsTest, TheFolderSurvivesAStartAndAnOkByteForByte) {
    const struct {
        const char* what;
        std::string stored;
        std::string kept;
    } cases[] = {
        {"150 bytes", Repeated("/caf\xC3\xA9 \xE2\x82\xAC", 150),
         Repeated("/caf\xC3\xA9 \xE2\x82\xAC", 150)},
        {"254 bytes", Repeated("/dossier \xC3\xA9t\xC3\xA9", 254),
         Repeated("/dossier \xC3\xA9t\xC3\xA9", 254)},
        {"bytes that are not UTF-8", "/out/\xFF\xFE caf\xE9/\x80", "/out/\xFF\xFE caf\xE9/\x80"},
        // A hand-written folder longer than any the browser gives: 1 + 3 * 84 bytes fit in 254.
        {"300 bytes", "/" + Repeated("\xE2\x82\xAC", 299), "/" + Repeated("\xE2\x82\xAC", 252)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        StoreSettings(StoredWithFolder(c.stored));
        frmSettings::instance().ApplyOptions(settings::LoadSettings());
        EXPECT_EQ(frmSettings::instance().CurrentOptions().txtOutputFolder, c.kept);
        ShowAndDrive([](frmSettings& dialog) { QTest::mouseClick(dialog.cmdOK, Qt::LeftButton); });
        EXPECT_EQ(SettingsText(), StoredWithFolder(c.kept));
        EXPECT_EQ(frmSettings::instance().CurrentOptions().txtOutputFolder, c.kept);
    }
}

// While a HeldLock holds the write lock, OK waits about two seconds, gives up, and still closes
// the dialog. The file stays as stored, while the dialog keeps the value the user confirmed.
TEST_F(frmSettingsTest, OkGivesUpOnAFileHeldByAnotherCopyAfterAboutTwoSeconds) {
    StoreSettings(kStoredSettings);
    frmSettings::instance().ApplyOptions(settings::LoadSettings());
    std::chrono::steady_clock::duration okTook{};
    {
        const testsupport::HeldLock held(settings::WriteLockPath());
        ShowAndDrive([&](frmSettings& dialog) {
            QTest::keyClick(dialog.sldJPGQuality, Qt::Key_End);
            const auto start = std::chrono::steady_clock::now();
            QTest::mouseClick(dialog.cmdOK, Qt::LeftButton);
            okTook = std::chrono::steady_clock::now() - start;
            EXPECT_FALSE(dialog.isVisible());
        });
    }
    // The four writes share one wait: four waits in a row would take eight seconds.
    EXPECT_GE(okTook, std::chrono::milliseconds(1500));
    EXPECT_LT(okTook, std::chrono::seconds(5));
    EXPECT_EQ(SettingsText(), kStoredSettings);
    EXPECT_EQ(frmSettings::instance().sldJPGQuality->value(), 100) << "the confirmed value stays";

    // The program goes on answering, and the next OK is written.
    bool answered = false;
    // A zero-delay timer fires only while the event loop runs, so it shows the program is still
    // answering after the failed OK.
    QTimer::singleShot(0, &owner, [&answered] { answered = true; });
    EXPECT_TRUE(QTest::qWaitFor([&answered] { return answered; }));
    // The lock is released at the end of the block above, so this OK writes the confirmed 100.
    ShowAndDrive([](frmSettings& dialog) { QTest::mouseClick(dialog.cmdOK, Qt::LeftButton); });
    EXPECT_EQ(Stored("sldJPGQuality"), "100");
}

// With settings.ini read-only for its owner, OK writes nothing, and the dialog still keeps the
// quality of 100 that the user confirmed.
TEST_F(frmSettingsTest, OkLeavesAReadOnlySettingsFileAsItIs) {
    RUN_AS_ORDINARY_USER();
    StoreSettings(kStoredSettings);
    std::filesystem::permissions(SettingsPath(), std::filesystem::perms::owner_read);
    frmSettings::instance().ApplyOptions(settings::LoadSettings());
    ShowAndDrive([](frmSettings& dialog) {
        QTest::keyClick(dialog.sldJPGQuality, Qt::Key_End);
        QTest::mouseClick(dialog.cmdOK, Qt::LeftButton);
    });
    EXPECT_EQ(SettingsText(), kStoredSettings);
    EXPECT_EQ(frmSettings::instance().sldJPGQuality->value(), 100);
}

} // namespace

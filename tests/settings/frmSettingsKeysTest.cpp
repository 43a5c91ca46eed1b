// The settings dialog at the keyboard: the option group's arrow keys, the focus marks, and the
// start of a long folder text.
#include "settings/DataFolder.h"
#include "settings/SettingsFile.h"
#include "settings/frmSettings.h"
#include "support/TempFolder.h"
#include "support/WindowWaits.h"

#include <QApplication>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollBar>
#include <QtTest/QTest>
#include <gtest/gtest.h>
#include <string>

using settings::frmSettings;
using settings::Options;
using settings::strDataPath;

namespace {

// Drives the dialog shown but not modal, so the test body itself can send keys to it and check the
// result at once.
class frmSettingsKeysTest : public testing::Test {
protected:
    // The settings file, if a test writes one, goes to this fixture's temporary folder.
    void SetUp() override { strDataPath = data.path() + "/"; }

    void TearDown() override {
        // Unloading lets the next test's instance() build a new dialog from its design values.
        frmSettings::unload();
        strDataPath.clear();
    }

    // The dialog, shown and active, without a modal loop of its own.
    frmSettings& ShownDialog() {
        // Key events and focus reach only an active window, which is why the dialog is activated
        // and waited for. The EXPECT reports a window that never becomes active without ending the
        // test.
        frmSettings& dialog = frmSettings::instance();
        dialog.show();
        QApplication::setActiveWindow(&dialog);
        EXPECT_TRUE(testsupport::WaitActive(&dialog));
        return dialog;
    }

    testsupport::TempFolder data;
    // HOME points at the temporary folder for the fixture's whole life, and the dialog's design
    // folder lies under it.
    testsupport::ScopedEnv home{"HOME", data.path()};
};

// With only two options, every arrow key lands on the other one. The focus and the checked state
// must move together, from either option.
TEST_F(frmSettingsKeysTest, EveryArrowKeyMovesToTheOtherOptionAndSetsIt) {
    frmSettings& dialog = ShownDialog();
    for (const Qt::Key key : {Qt::Key_Up, Qt::Key_Down, Qt::Key_Left, Qt::Key_Right}) {
        for (QRadioButton* from : {dialog.rbJPG8bpp, dialog.rbJPG24bpp}) {
            QRadioButton* to = from == dialog.rbJPG8bpp ? dialog.rbJPG24bpp : dialog.rbJPG8bpp;
            SCOPED_TRACE(testing::Message() << QKeySequence(key).toString().toStdString()
                                            << " from " << from->objectName().toStdString());
            from->setChecked(true);
            from->setFocus(Qt::TabFocusReason);
            // The key is sent only once the option really holds the focus; otherwise it could
            // reach another control.
            ASSERT_TRUE(QTest::qWaitFor([&] { return from->hasFocus(); }));

            QTest::keyClick(from, key);
            EXPECT_TRUE(to->hasFocus());
            EXPECT_TRUE(to->isChecked());
            EXPECT_FALSE(from->isChecked());
        }
    }
}

// When loading left both options clear, an arrow key still moves to the other option and checks
// it. The pair then ends with exactly one option set.
TEST_F(frmSettingsKeysTest, ArrowKeysSetAnOptionWhenLoadingClearedBoth) {
    frmSettings& dialog = ShownDialog();
    dialog.SetOption8bpp(false);
    dialog.SetOption24bpp(false);
    dialog.rbJPG8bpp->setFocus(Qt::TabFocusReason);
    ASSERT_TRUE(QTest::qWaitFor([&] { return dialog.rbJPG8bpp->hasFocus(); }));

    QTest::keyClick(dialog.rbJPG8bpp, Qt::Key_Down);
    EXPECT_TRUE(dialog.rbJPG24bpp->hasFocus());
    EXPECT_TRUE(dialog.rbJPG24bpp->isChecked());
    EXPECT_FALSE(dialog.rbJPG8bpp->isChecked());
}

// Each control is grabbed once while another control holds the focus and once while it holds it.
// The two pictures must differ.
TEST_F(frmSettingsKeysTest, EveryFocusableControlShowsAFocusMark) {
    frmSettings& dialog = ShownDialog();
    dialog.sldJPGQuality->setValue(40);
    // The marks show once the keyboard has moved the focus.
    ASSERT_TRUE(QTest::qWaitFor([&] { return dialog.focusWidget() != nullptr; }));
    QTest::keyClick(dialog.focusWidget(), Qt::Key_Tab);
    QWidget* controls[] = {dialog.cmdBrowse, dialog.rbJPG8bpp, dialog.rbJPG24bpp,
                           dialog.cmdOK,     dialog.cmdCancel, dialog.sldJPGQuality};
    for (QWidget* control : controls) {
        SCOPED_TRACE(control->objectName().toStdString());
        // Browse is the place to park the focus, except when Browse is the control under test, so
        // the focus always really changes before the first picture.
        QWidget* elsewhere = control == dialog.cmdBrowse ? dialog.cmdOK : dialog.cmdBrowse;
        elsewhere->setFocus(Qt::TabFocusReason);
        ASSERT_TRUE(QTest::qWaitFor([&] { return elsewhere->hasFocus(); }));
        const QImage unfocused = control->grab().toImage();

        control->setFocus(Qt::TabFocusReason);
        ASSERT_TRUE(QTest::qWaitFor([&] { return control->hasFocus(); }));
        EXPECT_NE(control->grab().toImage(), unfocused);
    }
}

// The folder goes through settings.ini and LoadSettings before the dialog is shown, so the test
// covers the path a stored folder takes into the box.
TEST_F(frmSettingsKeysTest, LongFolderTextShowsItsStart) {
    const std::string folder = "/a/folder/with/a/long/name/" + std::string(150, 'x') + "/end";
    testsupport::WriteFile(data.file("settings.ini"),
                           "[Options]\ntxtOutputFolder=" + folder + "\n");
    frmSettings::instance().ApplyOptions(settings::LoadSettings());
    frmSettings& dialog = ShownDialog();

    const QString loaded = dialog.txtOutputFolder->text();
    ASSERT_TRUE(loaded.startsWith("/a/folder/with/a/long/name/xxx"));
    ASSERT_GT(dialog.txtOutputFolder->fontMetrics().horizontalAdvance(loaded),
              dialog.txtOutputFolder->width());
    // The text is wider than the box and the cursor is at 0, so the box scrolls to show the start
    // of the text.
    EXPECT_EQ(dialog.txtOutputFolder->cursorPosition(), 0);
    // The box is far too narrow for the whole text; what shows is its start.
    const QImage shot = dialog.txtOutputFolder->grab().toImage();
    // A box holding only the folder's opening part must draw its leftmost 60 pixels exactly as the
    // box with the long text did.
    dialog.txtOutputFolder->setText("/a/folder/with/a/long/name/");
    EXPECT_EQ(dialog.txtOutputFolder->grab().toImage().copy(0, 0, 60, shot.height()),
              shot.copy(0, 0, 60, shot.height()));
}

} // namespace

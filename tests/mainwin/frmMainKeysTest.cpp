// The main window at the keyboard: Enter presses the focused button, and every control that
// takes the focus shows it.
#include "mainwin/MainWindowFixture.h"
#include "support/ModalDriver.h"
#include "support/WindowWaits.h"

#include <QApplication>
#include <QFileDialog>
#include <QListWidget>
#include <QPushButton>
#include <QtTest/QTest>

namespace {

class frmMainKeysTest : public MainWindowFixture {
protected:
    void SetUp() override {
        MainWindowFixture::SetUp();
        QApplication::setActiveWindow(window);
        ASSERT_TRUE(testsupport::WaitActive(window));
    }

    void FocusOn(QWidget* control) {
        QApplication::setActiveWindow(window);
        control->setFocus(Qt::TabFocusReason);
        ASSERT_TRUE(QTest::qWaitFor([control] { return control->hasFocus(); }));
    }

    // Enter on `control` with the focus on it, as the keyboard sends it to the focused control.
    void PressEnterOn(QWidget* control, Qt::Key key = Qt::Key_Return,
                      Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
        FocusOn(control);
        if (control->hasFocus()) {
            QTest::keyClick(control, key, modifiers);
        }
    }
};

TEST_F(frmMainKeysTest, EnterPressesTheFocusedButtonAndNothingElse) {
    FillList({"/a.pdf", "/b.pdf"});
    window->lvPhoto->setCurrentRow(0);

    PressEnterOn(window->lvPhoto);
    EXPECT_EQ(ListEntries(), QStringList({"/a.pdf", "/b.pdf"})) << "no button is the default";

    PressEnterOn(window->cmdRemove);
    EXPECT_EQ(ListEntries(), QStringList({"/b.pdf"}));

    bool opened = false;
    testsupport::OnNextModal([&](QWidget* modal) {
        opened = qobject_cast<QFileDialog*>(modal) != nullptr;
        modal->close();
    });
    PressEnterOn(window->cmdAdd, Qt::Key_Enter, Qt::KeypadModifier);
    EXPECT_TRUE(opened);

    PressEnterOn(window->cmdRemoveAll);
    EXPECT_EQ(window->lvPhoto->count(), 0);
}

TEST_F(frmMainKeysTest, EveryFocusableControlShowsAFocusMark) {
    // The marks show once the keyboard has moved the focus.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    QWidget* controls[] = {window->cmdAdd, window->cmdRemove, window->cmdRemoveAll,
                           window->cmdConvert, window->lvPhoto};
    for (QWidget* control : controls) {
        SCOPED_TRACE(control->objectName().toStdString());
        FocusOn(control == window->cmdAdd ? window->cmdRemove : window->cmdAdd);
        const QImage unfocused = control->grab().toImage();
        FocusOn(control);
        EXPECT_NE(control->grab().toImage(), unfocused);
    }
}

} // namespace

/*
 * Checks the main window's menus: the captions on the menu bar and in the File, Options, Help and
 * pop-up menus, and that their items reach the same commands as the buttons. Captions gives each
 * action's text, or "-" for a separator. Exit is run inside the application's event loop. The
 * tutorial item is checked through the fixture's recorder of desktop hand-overs.
 */
#include "mainwin/MainWindowFixture.h"
#include "support/ModalDriver.h"
#include "support/WindowWaits.h"

#include <QAction>
#include <QApplication>
#include <QListWidget>
#include <QMenu>
#include <QMenuBar>
#include <QTimer>
#include <QtTest/QTest>

namespace {

using MenusTest = MainWindowFixture;

// visibleOnly drops hidden actions; in this file it is used only for the menu bar.
QStringList Captions(const QList<QAction*>& actions, bool visibleOnly = false) {
    QStringList captions;
    for (QAction* action : actions) {
        if (!visibleOnly || action->isVisible()) {
            captions << (action->isSeparator() ? "-" : action->text());
        }
    }
    return captions;
}

TEST_F(MenusTest, MenuBarHoldsFileOptionsAndHelp) {
    EXPECT_EQ(Captions(window->menuBar()->actions(), true),
              QStringList({"&File", "&Options", "&Help"}));
    EXPECT_EQ(
        Captions(window->mnuFile->actions()),
        QStringList({"Add PDF File(s)", "Remove", "Remove All", "-", "&Convert", "-", "E&xit"}));
    EXPECT_EQ(Captions(window->mnuOptions->actions()), QStringList({"&Settings..."}));
    EXPECT_EQ(Captions(window->mnuHelp->actions()),
              QStringList({"How to Convert Velmora", "-", "&About..."}));
    EXPECT_EQ(Captions(window->mnuRight->actions()),
              QStringList({"Add PDF File(s)", "Remove", "Remove All"}));
}

TEST_F(MenusTest, ListItemsReachTheButtonsCommands) {
    window->lvPhoto->addItems({"A", "B", "C"});
    window->lvPhoto->setCurrentRow(2);
    // Row 2 is selected, so Remove leaves two of the three entries.
    window->mnuRemove->trigger();
    EXPECT_EQ(window->lvPhoto->count(), 2);
    window->mnuRightRemoveAll->trigger();
    EXPECT_EQ(window->lvPhoto->count(), 0);

    for (QAction* add : {window->mnuAdd, window->mnuRightAdd}) {
        SCOPED_TRACE(add->objectName().toStdString());
        // An empty name list cancels each dialog, and no modal widget may be left open after it.
        ChooseInNextFileDialog(QString::fromStdString(config.path()), {});
        add->trigger();
        EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
    }
}

TEST_F(MenusTest, ConvertOnEmptyListGivesTheButtonsMessage) {
    const auto message = testsupport::AcceptNextMessageBox();
    window->mnuConvert->trigger();
    ASSERT_TRUE(message->shown);
    EXPECT_EQ(message->text, "Please add PDF File(s) before you proceed!");
}

TEST_F(MenusTest, ExitEndsTheProgramLikeTheCloseBox) {
    // Exit is triggered once the loop started below is running. The 5000 ms timer ends the loop
    // with 99, so an Exit that does nothing fails the check instead of hanging.
    QTimer::singleShot(0, window, [item = window->mnuExit] { item->trigger(); });
    QTimer::singleShot(5000, qApp, [] { QCoreApplication::exit(99); });
    EXPECT_EQ(QCoreApplication::exec(), 0);
    // The QPointer is null, so Exit deleted the window.
    EXPECT_TRUE(window.isNull());
}

TEST_F(MenusTest, TutorialHandsTheTutorialPageToTheDesktop) {
    window->mnuTutorials->trigger();
    // Triggered twice, the item hands the page over twice, once for each trigger.
    window->mnuTutorials->trigger();
    const testsupport::HandOver tutorial{"open",
                                         "https://www.quillmoor.com/how-to-convert-velmora.html"};
    EXPECT_EQ(desktop.handedOver(), (std::vector{tutorial, tutorial}));
}

TEST_F(MenusTest, AccessKeysOpenTheMenus) {
    // Alt+H reaches the menu bar only in the active window, so the test waits until the window is
    // active.
    QApplication::setActiveWindow(window);
    ASSERT_TRUE(testsupport::WaitActive(window));
    QTest::keyClick(window, Qt::Key_H, Qt::AltModifier);
    QTRY_COMPARE(QApplication::activePopupWidget(), window->mnuHelp);
    window->mnuHelp->close();
}

} // namespace

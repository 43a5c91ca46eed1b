// The folder browser behind Browse, driven as a user drives it on a desktop.
#include "settings/Module3.h"

#include "support/FolderBrowserDriver.h"
#include "support/ModalDriver.h"
#include "support/TempFolder.h"
#include "support/WindowWaits.h"

#include <QAbstractButton>
#include <QApplication>
#include <QContextMenuEvent>
#include <QDir>
#include <QFileSystemModel>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QTimer>
#include <QTreeView>
#include <QtTest/QTest>
#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace Module3 = settings::Module3;

namespace fs = std::filesystem;
using testsupport::FolderTree;
using testsupport::MakeFolderOfLength;
using testsupport::PressBrowserButton;
using testsupport::SelectInFolderTree;

namespace {

// Runs `answer` on the next folder browser's tree.
void OnNextBrowser(std::function<void(QWidget*, QTreeView*)> answer) {
    // answer runs only when FolderTree finds a tree in that modal window.
    testsupport::OnNextModal([answer](QWidget* modal) {
        if (QTreeView* tree = FolderTree(modal)) {
            answer(modal, tree);
        }
    });
}

std::string Browse() {
    // The title is used both as the window title and as the label text, as the title test shows.
    return Module3::BrowseForFolder(nullptr, "Select folder");
}

// Every path below `folder`, with the size of each file, so that any change shows.
std::vector<std::string> Contents(const std::string& folder) {
    // Folders get no size and files get their byte size. The list is sorted so comparisons do not
    // depend on iteration order.
    std::vector<std::string> contents;
    for (const auto& entry : fs::recursive_directory_iterator(folder)) {
        contents.push_back(entry.path().string() + (entry.is_regular_file()
                                                        ? " " + std::to_string(entry.file_size())
                                                        : ""));
    }
    std::sort(contents.begin(), contents.end());
    return contents;
}

// What a user sees of the tree: the top-level rows, which of them are open, and the selection.
struct TreeState {
    QStringList places;
    bool anyOpen = false;
    bool anySelected = false;
    bool okEnabled = false;
    // Value of the vertical scroll bar; 0 means the view is at its top.
    int scrolledTo = 0;
};

TreeState StateOf(QWidget* browser, QTreeView* tree) {
    TreeState state;
    for (int row = 0; row < tree->model()->rowCount(); ++row) {
        const QModelIndex place = tree->model()->index(row, 0);
        state.places << place.data(QFileSystemModel::FilePathRole).toString();
        state.anyOpen = state.anyOpen || tree->isExpanded(place);
    }
    state.anySelected = tree->selectionModel()->hasSelection();
    // The button box is found by its object name "buttonBox" so the test can read whether OK is
    // enabled.
    auto* buttons = browser->findChild<QDialogButtonBox*>("buttonBox");
    state.okEnabled = buttons->button(QDialogButtonBox::Ok)->isEnabled();
    state.scrolledTo = tree->verticalScrollBar()->value();
    return state;
}

// Three ways of closing are tried, each with and without first selecting a folder. Each must
// return "" and leave no modal window open, so selecting alone never counts as choosing.
TEST(Module3, ClosingTheBrowserWithoutConfirmingGivesEmptyText) {
    testsupport::TempFolder temp;
    const std::pair<const char*, std::function<void(QWidget*)>> ways[] = {
        {"Cancel button",
         [](QWidget* browser) { PressBrowserButton(browser, QDialogButtonBox::Cancel); }},
        {"Escape", [](QWidget* browser) { QTest::keyClick(browser, Qt::Key_Escape); }},
        {"close box", [](QWidget* browser) { browser->close(); }},
    };
    for (const bool selectFirst : {false, true}) {
        for (const auto& [way, close] : ways) {
            SCOPED_TRACE(std::string(way) + (selectFirst ? " after selecting" : ""));
            // close = close copies the structured binding, which cannot be captured directly
            // before C++20. Capturing by reference is fine here because Browse() runs the callback
            // before it returns.
            OnNextBrowser([&, close = close](QWidget* browser, QTreeView* tree) {
                if (selectFirst) {
                    SelectInFolderTree(tree, temp.path());
                }
                close(browser);
            });
            EXPECT_EQ(Browse(), "");
            EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
        }
    }
}

// The result must be the path exactly as the tree reaches it. Backslashes and double blanks are
// kept, and a folder reached through a symlink comes back as "…/link/inside", not resolved to
// "…/real/inside".
TEST(Module3, GivesTheChosenFolderAsTheTreeReachesIt) {
    testsupport::TempFolder temp;
    const std::string odd = temp.file(R"(back\slash and  blanks)");
    fs::create_directory(odd);
    const std::string real = temp.file("real");
    fs::create_directories(real + "/inside");
    fs::create_directory_symlink(real, temp.file("link"));
    const std::string home = QDir::homePath().toStdString();
    fs::create_directory(home + "/Documents");

    for (const std::string& folder : {std::string("/"), home, home + "/Documents", temp.path(), odd,
                                      temp.file("link"), temp.file("link/inside")}) {
        SCOPED_TRACE(folder);
        testsupport::AnswerNextFolderBrowser(folder);
        EXPECT_EQ(Browse(), folder);
    }
}

// A 254-byte path is returned as it is. A path of 255 bytes or more must throw BrowseError number
// 5, so ADD_FAILURE runs only when nothing was thrown.
TEST(Module3, PathOf255BytesOrMoreFailsWithNumber5) {
    testsupport::TempFolder temp;
    const std::string fits = MakeFolderOfLength(temp.file("fits"), 254);
    testsupport::AnswerNextFolderBrowser(fits);
    EXPECT_EQ(Browse(), fits);

    for (std::size_t length : {255u, 256u, 300u}) {
        SCOPED_TRACE(length);
        const std::string tooLong =
            MakeFolderOfLength(temp.file("long" + std::to_string(length)), length);
        testsupport::AnswerNextFolderBrowser(tooLong);
        try {
            Browse();
            ADD_FAILURE() << "no failure for a path of " << length << " bytes";
        } catch (const Module3::BrowseError& error) {
            EXPECT_EQ(error.number(), 5);
            EXPECT_STREQ(error.description(), "Invalid procedure call or argument");
        }
    }
}

// On opening, the top rows must be home then "/", with nothing expanded or selected and OK
// disabled. There must be no line edit and only OK and Cancel buttons, with mnemonic "&" removed.
// Expanding the temp folder must list only "visible", leaving out the hidden folder and the PDF
// file.
TEST(Module3, ShowsTheTitleAboveATreeOfVisibleFoldersAndNothingToTypeIn) {
    testsupport::TempFolder temp;
    fs::create_directory(temp.file("visible"));
    fs::create_directory(temp.file(".hidden"));
    testsupport::WriteFile(temp.file("page.pdf"), "%PDF-1.4\n");

    TreeState opened;
    QString caption;
    QString label;
    QStringList children;
    int lineEdits = -1;
    QStringList buttons;
    OnNextBrowser([&](QWidget* browser, QTreeView* tree) {
        opened = StateOf(browser, tree);
        caption = browser->windowTitle();
        label = browser->findChild<QLabel*>("lblTitle")->text();
        lineEdits = static_cast<int>(browser->findChildren<QLineEdit*>().size());
        for (QAbstractButton* button : browser->findChildren<QAbstractButton*>()) {
            buttons << button->text().remove('&');
        }
        // If the folder cannot be selected, children stays empty and the final check fails.
        if (SelectInFolderTree(tree, temp.path())) {
            const QModelIndex folder = tree->currentIndex();
            // Right arrow expands the selected row. The model fills children asynchronously, so
            // WaitFor polls until rows appear.
            QTest::keyClick(tree, Qt::Key_Right);
            // The folder's entries arrive together, the hidden ones and the files included.
            EXPECT_TRUE(testsupport::WaitFor([&] { return tree->model()->rowCount(folder) > 0; }));
            for (int row = 0; row < tree->model()->rowCount(folder); ++row) {
                children << tree->model()->index(row, 0, folder).data().toString();
            }
        }
        PressBrowserButton(browser, QDialogButtonBox::Cancel);
    });
    EXPECT_EQ(Browse(), "");

    EXPECT_EQ(caption, "Select folder");
    EXPECT_EQ(label, "Select folder");
    EXPECT_EQ(opened.places, QStringList({QDir::homePath(), "/"}));
    EXPECT_FALSE(opened.anyOpen);
    EXPECT_FALSE(opened.anySelected);
    EXPECT_FALSE(opened.okEnabled);
    EXPECT_EQ(lineEdits, 0);
    buttons.sort();
    EXPECT_EQ(buttons, QStringList({"Cancel", "OK"}));
    EXPECT_EQ(children, QStringList({"visible"}));
}

// Delete, Shift+Delete, F2 and a right-click must open no editor, no menu and no other window. The
// Contents snapshot also shows no path or file size changed on disk.
TEST(Module3, DeleteRenameAndContextMenuChangeNothingOnDisk) {
    testsupport::TempFolder temp;
    fs::create_directories(temp.file("keep/inner"));
    testsupport::WriteFile(temp.file("keep/inner/note.txt"), "stays");
    fs::create_directory(temp.file("other"));
    const std::vector<std::string> before = Contents(temp.path());

    bool editorOpened = false;
    bool menuShown = false;
    bool stayedAlone = false;
    OnNextBrowser([&](QWidget* browser, QTreeView* tree) {
        if (SelectInFolderTree(tree, temp.file("keep"))) {
            // The row's position is taken before the keys are pressed, since a delete or rename
            // could move or remove the row.
            const QPoint onKeep = tree->visualRect(tree->currentIndex()).center();
            QTest::keyClick(tree, Qt::Key_Delete);
            QTest::keyClick(tree, Qt::Key_Delete, Qt::ShiftModifier);
            QTest::keyClick(tree, Qt::Key_F2);
            editorOpened = !tree->findChildren<QLineEdit*>().isEmpty();

            // A menu shown by exec() would block here: close it from the event loop it runs.
            const auto closeMenu = [&] {
                if (QWidget* popup = QApplication::activePopupWidget()) {
                    menuShown = true;
                    popup->close();
                }
            };
            // The zero-delay timer runs inside any nested event loop a menu's exec() starts, so it
            // can close that menu. The click might not produce a context menu, so an explicit
            // QContextMenuEvent is sent as well. closeMenu runs once more to catch a popup shown
            // without a nested loop.
            QTimer::singleShot(0, tree, closeMenu);
            QTest::mouseClick(tree->viewport(), Qt::RightButton, {}, onKeep);
            QContextMenuEvent menuRequest(QContextMenuEvent::Mouse, onKeep,
                                          tree->viewport()->mapToGlobal(onKeep));
            QApplication::sendEvent(tree->viewport(), &menuRequest);
            closeMenu();
            // If another dialog had opened over the browser, it would be the active modal widget
            // instead.
            stayedAlone = QApplication::activeModalWidget() == browser;
        }
        PressBrowserButton(browser, QDialogButtonBox::Cancel);
    });
    EXPECT_EQ(Browse(), "");
    EXPECT_TRUE(stayedAlone) << "another window came up over the browser";

    EXPECT_FALSE(editorOpened);
    EXPECT_FALSE(menuShown);
    EXPECT_EQ(Contents(temp.path()), before);
}

// Drag and drop and edit triggers must be off. Flags are ORed from keep/inner up to the top row,
// so any editable or draggable row along the way shows up. seen starts empty, so a failed
// selection fails the last check.
TEST(Module3, TheTreeOffersNoDraggingDroppingOrEditing) {
    testsupport::TempFolder temp;
    fs::create_directories(temp.file("keep/inner"));
    Qt::ItemFlags seen;
    QAbstractItemView::DragDropMode mode = QAbstractItemView::DragDrop;
    QAbstractItemView::EditTriggers triggers = QAbstractItemView::AllEditTriggers;
    OnNextBrowser([&](QWidget* browser, QTreeView* tree) {
        mode = tree->dragDropMode();
        triggers = tree->editTriggers();
        if (SelectInFolderTree(tree, temp.file("keep/inner"))) {
            for (QModelIndex at = tree->currentIndex(); at.isValid(); at = at.parent()) {
                seen |= tree->model()->flags(at);
            }
        }
        PressBrowserButton(browser, QDialogButtonBox::Cancel);
    });
    Browse();
    EXPECT_EQ(mode, QAbstractItemView::NoDragDrop);
    EXPECT_EQ(triggers, QAbstractItemView::NoEditTriggers);
    EXPECT_EQ(seen, Qt::ItemIsSelectable | Qt::ItemIsEnabled);
}

// HOME and XDG_CONFIG_HOME are snapshotted around one confirmed browse and one browse with an
// empty answer. Neither may gain or change any file, and the temp folder must end up holding only
// "out".
TEST(Module3, ABrowseWritesNoFile) {
    const std::string home = std::getenv("HOME");
    const std::string config = std::getenv("XDG_CONFIG_HOME");
    const std::vector<std::string> homeBefore = Contents(home);
    const std::vector<std::string> configBefore = Contents(config);
    testsupport::TempFolder temp;
    fs::create_directory(temp.file("out"));

    testsupport::AnswerNextFolderBrowser(temp.file("out"));
    EXPECT_EQ(Browse(), temp.file("out"));
    testsupport::AnswerNextFolderBrowser("");
    EXPECT_EQ(Browse(), "");

    EXPECT_EQ(Contents(home), homeBefore);
    EXPECT_EQ(Contents(config), configBefore);
    EXPECT_EQ(Contents(temp.path()), std::vector<std::string>{temp.file("out")});
}

// After a deep folder was chosen, the next browser must reopen with the same two top rows, nothing
// expanded or selected, OK disabled and the scroll bar at 0.
TEST(Module3, OpensCollapsedAtItsTopAfterAFolderWasChosen) {
    testsupport::TempFolder temp;
    const std::string deep = temp.file("a/b/c");
    fs::create_directories(deep);
    testsupport::AnswerNextFolderBrowser(deep);
    ASSERT_EQ(Browse(), deep);

    TreeState reopened;
    OnNextBrowser([&](QWidget* browser, QTreeView* tree) {
        reopened = StateOf(browser, tree);
        PressBrowserButton(browser, QDialogButtonBox::Cancel);
    });
    EXPECT_EQ(Browse(), "");
    EXPECT_EQ(reopened.places, QStringList({QDir::homePath(), "/"}));
    EXPECT_FALSE(reopened.anyOpen);
    EXPECT_FALSE(reopened.anySelected);
    EXPECT_FALSE(reopened.okEnabled);
    EXPECT_EQ(reopened.scrolledTo, 0);
}

} // namespace

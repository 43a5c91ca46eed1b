/*
 * Drives the main window's file list through its buttons, keys, pop-up menu and file dialog, then
 * checks the entries and the selection that result. Each fixture test writes a.pdf, b.pdf and
 * c.pdf with a PDF header, and an empty empty.pdf, into a temporary folder of its own. Add queues
 * an answer for the next file dialog and then clicks Add, so the dialog is answered while it is
 * modal. The FileListCommands tests call PathsToAdd directly on chosen-names text, a folder
 * followed by NUL-separated names, with no window.
 */
#include "mainwin/FileListCommands.h"
#include "mainwin/MainWindowFixture.h"
#include "support/ModalDriver.h"

#include <QApplication>
#include <QListWidget>
#include <QMenu>
#include <QPushButton>
#include <QtTest/QTest>

using namespace std::string_literals;
using testsupport::TempFolder;
using testsupport::WriteFile;

namespace {

class FileListTest : public MainWindowFixture {
protected:
    // Files a.pdf, b.pdf, c.pdf with content, and empty.pdf with none.
    void SetUp() override {
        MainWindowFixture::SetUp();
        for (const char* name : {"a.pdf", "b.pdf", "c.pdf"}) {
            WriteFile(docs.file(name), "%PDF-1.4\n");
        }
        WriteFile(docs.file("empty.pdf"), "");
    }

    // Full path of a test file, as the list shows it once added.
    QString Doc(const char* name) const { return QString::fromStdString(docs.file(name)); }
    // The answer is queued before the click because the click opens the dialog and does not return
    // until the dialog closes.
    void Add(const QStringList& names) {
        ChooseInNextFileDialog(QString::fromStdString(docs.path()), names);
        QTest::mouseClick(window->cmdAdd, Qt::LeftButton);
    }

    TempFolder docs;
};

TEST_F(FileListTest, AddAppendsChosenFilesInOrderAndKeepsSelection) {
    FillList({"/old/x.pdf", "/old/y.pdf"});
    window->lvPhoto->setCurrentRow(0);

    Add({"b.pdf"});
    Add({"c.pdf", "a.pdf"});
    // b.pdf is chosen a second time, and it is appended again rather than merged with the first.
    Add({"b.pdf"});

    EXPECT_EQ(ListEntries(), QStringList({"/old/x.pdf", "/old/y.pdf", Doc("b.pdf"), Doc("c.pdf"),
                                          Doc("a.pdf"), Doc("b.pdf")}));
    // Three rounds of adding leave row 0 selected, as it was before.
    EXPECT_EQ(SelectedIndex(), 0);
}

TEST_F(FileListTest, CancelledDialogAddsNothing) {
    FillList({"/old/x.pdf"});
    // An empty name list makes the dialog answer Cancel.
    Add({});
    EXPECT_EQ(ListEntries(), QStringList({"/old/x.pdf"}));
}

TEST_F(FileListTest, MissingFileIsSkippedAndEmptyFileEndsTheAdding) {
    // missing.pdf does not exist, so it is passed over and b.pdf still follows a.pdf.
    Add({"a.pdf", "missing.pdf", "b.pdf"});
    EXPECT_EQ(ListEntries(), QStringList({Doc("a.pdf"), Doc("b.pdf")}));

    window->lvPhoto->clear();
    // The empty file stops the adding, so c.pdf after it is never added, though a.pdf before it
    // is.
    Add({"a.pdf", "empty.pdf", "c.pdf"});
    EXPECT_EQ(ListEntries(), QStringList({Doc("a.pdf")}));
}

TEST(FileListCommands, PathsToAddFollowsTheChosenNames) {
    TempFolder docs;
    WriteFile(docs.file("a.pdf"), "x");
    WriteFile(docs.file("notes.txt"), "not a pdf");
    WriteFile(docs.file("empty.pdf"), "");
    const std::string folder = docs.path();
    // Builds chosen-names text: the folder, then each name after a NUL, e.g. folder, NUL, a.pdf,
    // NUL, notes.txt.
    const auto names = [&](std::initializer_list<const char*> list) {
        std::string text = folder;
        for (const char* name : list) {
            text += '\0';
            text += name;
        }
        return text;
    };
    using Paths = std::vector<std::string>;
    // A single path with no NUL is taken as one full path.
    EXPECT_EQ(mainwin::FileListCommands::PathsToAdd(docs.file("a.pdf")), Paths{docs.file("a.pdf")});
    EXPECT_EQ(mainwin::FileListCommands::PathsToAdd(names({"a.pdf", "notes.txt"})),
              (Paths{docs.file("a.pdf"), docs.file("notes.txt")}));
    EXPECT_EQ(mainwin::FileListCommands::PathsToAdd(names({"gone.pdf", "a.pdf"})),
              Paths{docs.file("a.pdf")});
    // The a.pdf after empty.pdf is dropped, because an empty file ends the list.
    EXPECT_EQ(mainwin::FileListCommands::PathsToAdd(names({"a.pdf", "empty.pdf", "a.pdf"})),
              Paths{docs.file("a.pdf")});
    // An empty file on its own gives no paths at all.
    EXPECT_EQ(mainwin::FileListCommands::PathsToAdd(docs.file("empty.pdf")), Paths{});
}

// A text of 32,767 NULs names 32,767 files, the bound of the 16-bit index: each is the root
// folder, whose length cannot be read, so the loop runs to its very end.
TEST(FileListCommands, PathsToAddEndsAtTheLongestText) {
    EXPECT_EQ(mainwin::FileListCommands::PathsToAdd(std::string(32767, '\0')),
              std::vector<std::string>{});
}

TEST_F(FileListTest, RemoveSelectsTheEntryBeforeTheRemovedOne) {
    struct Case {
        int selected;
        QStringList left;
        int selectedAfter;
    };
    // Each case gives the row selected before Remove, the entries left and the row selected after.
    // Removing row 0 selects the new row 0 (B), and removing the last row, 2, selects row 1.
    const Case cases[] = {
        {1, {"A", "C"}, 0},
        {0, {"B", "C"}, 0},
        {2, {"A", "B"}, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.selected);
        window->lvPhoto->clear();
        FillList({"A", "B", "C"});
        window->lvPhoto->setCurrentRow(c.selected);
        QTest::mouseClick(window->cmdRemove, Qt::LeftButton);
        EXPECT_EQ(ListEntries(), c.left);
        EXPECT_EQ(SelectedIndex(), c.selectedAfter);
    }

    // Removing the only entry leaves nothing selected, which SelectedIndex reports as -1.
    window->lvPhoto->clear();
    FillList({"only"});
    window->lvPhoto->setCurrentRow(0);
    QTest::mouseClick(window->cmdRemove, Qt::LeftButton);
    EXPECT_TRUE(ListEntries().isEmpty());
    EXPECT_EQ(SelectedIndex(), -1);
}

TEST_F(FileListTest, RemoveWithoutSelectionAndOnEmptyListDoesNothing) {
    QTest::mouseClick(window->cmdRemove, Qt::LeftButton);
    QTest::mouseClick(window->cmdRemoveAll, Qt::LeftButton);
    EXPECT_TRUE(ListEntries().isEmpty());

    FillList({"A", "B"});
    // The list has entries but none is selected, so Remove leaves both of them.
    QTest::mouseClick(window->cmdRemove, Qt::LeftButton);
    EXPECT_EQ(ListEntries(), QStringList({"A", "B"}));
}

TEST_F(FileListTest, RemoveAllEmptiesTheList) {
    FillList({"A", "B", "C"});
    window->lvPhoto->setCurrentRow(1);
    QTest::mouseClick(window->cmdRemoveAll, Qt::LeftButton);
    EXPECT_TRUE(ListEntries().isEmpty());
    EXPECT_EQ(SelectedIndex(), -1);
}

TEST_F(FileListTest, DeleteWithAnyShiftStateRemoves) {
    FillList({"A", "B", "C", "D"});
    // Delete removes the selected row with no modifier, with Shift and with Control, so three
    // presses on row 0 leave only D.
    const Qt::KeyboardModifiers states[] = {Qt::NoModifier, Qt::ShiftModifier, Qt::ControlModifier};
    for (Qt::KeyboardModifiers state : states) {
        window->lvPhoto->setCurrentRow(0);
        QTest::keyClick(window->lvPhoto, Qt::Key_Delete, state);
    }
    EXPECT_EQ(ListEntries(), QStringList({"D"}));
    // Backspace does not remove an entry, so D stays.
    QTest::keyClick(window->lvPhoto, Qt::Key_Backspace);
    EXPECT_EQ(ListEntries(), QStringList({"D"}));
}

TEST_F(FileListTest, RightClickPopsUpTheMenuAndKeepsTheSelection) {
    FillList({"A", "B", "C"});
    window->lvPhoto->setCurrentRow(0);
    // The centre of C's row, so the right-click lands on an entry other than the selected one.
    const QPoint onC = window->lvPhoto->visualItemRect(window->lvPhoto->item(2)).center();

    QTest::mouseClick(window->lvPhoto->viewport(), Qt::RightButton, {}, onC);
    // QTRY_COMPARE polls until the pop-up has become the active pop-up widget.
    QTRY_COMPARE(QApplication::activePopupWidget(), window->mnuRight);
    // Right-clicking C did not move the selection off A.
    EXPECT_EQ(SelectedIndex(), 0);
    QStringList captions;
    for (QAction* item : window->mnuRight->actions()) {
        captions << item->text();
    }
    EXPECT_EQ(captions, QStringList({"Add PDF File(s)", "Remove", "Remove All"}));

    // The pop-up's Remove acts on the entry selected before the click.
    window->mnuRightRemove->trigger();
    // Closes the pop-up so it is no longer the active pop-up once the test goes on.
    window->mnuRight->close();
    EXPECT_EQ(ListEntries(), QStringList({"B", "C"}));
}

TEST_F(FileListTest, LeftAndMiddleClicksShowNoPopUp) {
    FillList({"A"});
    const QPoint onA = window->lvPhoto->visualItemRect(window->lvPhoto->item(0)).center();
    QTest::mouseClick(window->lvPhoto->viewport(), Qt::MiddleButton, {}, onA);
    QTest::mouseClick(window->lvPhoto->viewport(), Qt::LeftButton, {}, onA);
    // Neither button opens the pop-up; the left click selects A, row 0.
    EXPECT_EQ(QApplication::activePopupWidget(), nullptr);
    EXPECT_EQ(SelectedIndex(), 0);
}

TEST_F(FileListTest, ConvertWithEmptyListAsksForFiles) {
    // Queued before the click, this answer records the box's text, title, icon and button count
    // and then accepts the box.
    const auto message = testsupport::AcceptNextMessageBox();
    QTest::mouseClick(window->cmdConvert, Qt::LeftButton);

    ASSERT_TRUE(message->shown);
    EXPECT_EQ(message->text, "Please add PDF File(s) before you proceed!");
    EXPECT_EQ(message->title, "VELMORA");
    EXPECT_EQ(message->icon, QMessageBox::NoIcon);
    EXPECT_EQ(message->buttonCount, 1);
}

} // namespace

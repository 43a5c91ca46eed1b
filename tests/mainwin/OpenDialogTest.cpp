// Add's open dialog on a desktop: what the user types or picks comes back as paths that exist.
#include "conversion/RunWatcher.h"
#include "imaging/TestPdf.h"
#include "mainwin/MainWindowFixture.h"
#include "support/ModalDriver.h"
#include "support/WindowWaits.h"

#include <QDialogButtonBox>
#include <QFileDialog>
#include <QFileSystemModel>
#include <QLineEdit>
#include <QListView>
#include <QListWidget>
#include <QPushButton>
#include <QtTest/QTest>
#include <filesystem>
#include <functional>

using settings::frmSettings;

namespace fs = std::filesystem;
using testsupport::TempFolder;

// Lets failures show paths as text.
void PrintTo(const QString& text, std::ostream* out) {
    *out << '"' << text.toStdString() << '"';
}

namespace {

// Looks the name box up by object name among the dialog's children; the result is null if there is
// no such child.
QLineEdit* NameBox(QFileDialog* dialog) {
    return dialog->findChild<QLineEdit*>("fileNameEdit");
}

// Types `text` into the dialog's name box and presses Enter. The box has the focus, as it has
// while a user types: the dialog follows what is typed there only then.
void TypeAndEnter(QFileDialog* dialog, const QString& text) {
    QLineEdit* nameBox = NameBox(dialog);
    ASSERT_NE(nameBox, nullptr);
    // Focus can only land in an active window, so the dialog must be active first.
    ASSERT_TRUE(testsupport::WaitActive(dialog));
    nameBox->setFocus();
    // setFocus may take effect later, so the text is set only once the box reports that it has the
    // focus.
    ASSERT_TRUE(testsupport::WaitFor([&] { return nameBox->hasFocus(); }));
    nameBox->setText(text);
    QTest::keyClick(nameBox, Qt::Key_Return);
}

// Several names as the dialog's name box takes them: each in double quotes.
QString Quoted(const QStringList& names) {
    QStringList quoted;
    for (const QString& name : names) {
        quoted << '"' + name + '"';
    }
    // For a.pdf and b.pdf this gives "a.pdf" "b.pdf", with one space between and none after.
    return quoted.join(' ');
}

// Waits until the dialog lists the folder it shows, as a user sees it before typing there.
void WaitUntilListed(QFileDialog* dialog) {
    auto* list = dialog->findChild<QListView*>("listView");
    ASSERT_NE(list, nullptr);
    // The file model fills in a folder's rows after the dialog shows it, so this polls until the
    // shown root has at least one row.
    ASSERT_TRUE(
        testsupport::WaitFor([&] { return list->model()->rowCount(list->rootIndex()) > 0; }));
}

// Clicks the entry at `path` in the dialog's list of the folder it shows, once it is listed.
void ClickInList(QFileDialog* dialog, const QString& path) {
    auto* list = dialog->findChild<QListView*>("listView");
    ASSERT_NE(list, nullptr);
    auto* files = qobject_cast<QFileSystemModel*>(list->model());
    ASSERT_NE(files, nullptr);
    QModelIndex entry;
    // The entry is looked up again on each poll, because at first the model may not hold the path
    // yet or may not have laid it out.
    ASSERT_TRUE(testsupport::WaitFor([&] {
        entry = files->index(path);
        return entry.isValid() && list->visualRect(entry).isValid();
    }));
    // Clicks the centre of the entry's row, where a user would click.
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->visualRect(entry).center());
}

void PressOpen(QFileDialog* dialog) {
    auto* buttons = dialog->findChild<QDialogButtonBox*>("buttonBox");
    ASSERT_NE(buttons, nullptr);
    // In the folder case below, pressing Open with a folder selected enters that folder.
    QTest::mouseClick(buttons->button(QDialogButtonBox::Open), Qt::LeftButton);
}

class OpenDialogTest : public MainWindowFixture {
protected:
    void SetUp() override {
        MainWindowFixture::SetUp();
        // Folders for the cases: one with a space in its name, one with two files, a nested one
        // reached through a link, and an empty output folder.
        for (const char* folder : {"odd names", "multi", "real/deep", "out"}) {
            fs::create_directories(docs.file(folder));
        }
        for (const char* name :
             {"odd names/a.pdf", "multi/b.pdf", "multi/c.pdf", "real/deep/here.pdf"}) {
            testsupport::WriteFile(docs.file(name),
                                   testsupport::MakePdf({testsupport::TestPage{}}));
        }
        // link points at real/deep, so here.pdf can be reached by two paths, and the tests expect
        // the path through the link to be kept.
        fs::create_directory_symlink(docs.file("real/deep"), docs.file("link"));
    }

    QString Doc(const char* name) const {
        // An empty name stands for the test folder itself.
        return QString::fromStdString(*name == 0 ? docs.path() : docs.file(name));
    }

    // Runs Add, with `answer` driving the open dialog from the moment it shows `folder`.
    void Add(const char* folder, std::function<void(QFileDialog*)> answer) {
        // Set inside the callback, so a dialog that never showed fails the check after the click.
        bool answered = false;
        testsupport::OnNextModal([&, folder](QWidget* modal) {
            auto* dialog = qobject_cast<QFileDialog*>(modal);
            ASSERT_NE(dialog, nullptr) << "expected the open dialog";
            // The dialog is moved to `folder` before `answer` runs, so relative names resolve
            // against it.
            dialog->setDirectory(Doc(folder));
            WaitUntilListed(dialog);
            answer(dialog);
            answered = true;
            // A dialog still open after the answer is a failure. Rejecting it lets the click
            // return instead of blocking on the modal.
            if (dialog->isVisible()) {
                ADD_FAILURE() << "the open dialog stayed open";
                dialog->reject();
            }
        });
        QTest::mouseClick(window->cmdAdd, Qt::LeftButton);
        EXPECT_TRUE(answered);
    }

    TempFolder docs;
};

TEST_F(OpenDialogTest, TypedFullPathsComeBackAsTypedFromAnyFolder) {
    struct Case {
        const char* shown;
        QStringList typed;
        QStringList added;
    };
    // Full paths come back unchanged whatever folder is shown. A bare name resolves against the
    // shown folder, so here.pdf typed in link gives link/here.pdf, not the path under real/deep.
    const Case cases[] = {
        {"odd names",
         {Doc("multi/b.pdf"), Doc("multi/c.pdf")},
         {Doc("multi/b.pdf"), Doc("multi/c.pdf")}},
        {"odd names", {Doc("multi/b.pdf"), "a.pdf"}, {Doc("multi/b.pdf"), Doc("odd names/a.pdf")}},
        {"odd names", {Doc("multi/c.pdf")}, {Doc("multi/c.pdf")}},
        {"link",
         {Doc("multi/b.pdf"), Doc("odd names/a.pdf"), "here.pdf"},
         {Doc("multi/b.pdf"), Doc("odd names/a.pdf"), Doc("link/here.pdf")}},
        {"link",
         {Doc("link/here.pdf"), Doc("multi/c.pdf")},
         {Doc("link/here.pdf"), Doc("multi/c.pdf")}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed.join(" | ").toStdString());
        window->lvPhoto->clear();
        Add(c.shown, [&](QFileDialog* dialog) {
            TypeAndEnter(dialog, c.typed.size() == 1 ? c.typed.front() : Quoted(c.typed));
        });
        EXPECT_EQ(ListEntries(), c.added);
    }
}

TEST_F(OpenDialogTest, FilesAddedFromALinkedFolderAreConverted) {
    const std::string out = docs.file("out");
    // Converted pictures go to the out folder set in the settings window.
    frmSettings::instance().txtOutputFolder->setText(QString::fromStdString(out));
    Add("link", [&](QFileDialog* dialog) {
        TypeAndEnter(dialog, Quoted({Doc("multi/b.pdf"), "here.pdf", Doc("odd names/a.pdf")}));
    });
    ASSERT_EQ(ListEntries().size(), 3);

    // The watcher records the run, so the test can check that it ended before it reads the folder.
    testsupport::RunWatcher watcher(*window);
    QTest::mouseClick(window->cmdConvert, Qt::LeftButton);
    ASSERT_TRUE(watcher.record.ended);
    // There is one picture per added file, named after it with .jpg, including here.pdf, which was
    // added through the link.
    EXPECT_EQ(testsupport::FolderEntries(out),
              (std::vector<std::string>{"a.jpg", "b.jpg", "here.jpg"}));
}

TEST_F(OpenDialogTest, AFolderTypedOrChosenIsEnteredAndANameTypedThereIsAdded) {
    struct Case {
        const char* way;
        std::function<void(QFileDialog*)> enter;
        QString entered;
        QString then;
        QStringList added;
    };
    // Each way of entering a folder leaves the dialog open in it. A name then typed there is added
    // as a path inside the entered folder, and for the linked folder that is the link's path.
    const Case cases[] = {
        {"full path typed",
         [&](QFileDialog* d) { TypeAndEnter(d, Doc("odd names")); },
         Doc("odd names"),
         "a.pdf",
         {Doc("odd names/a.pdf")}},
        {"name typed",
         [&](QFileDialog* d) { TypeAndEnter(d, "multi"); },
         Doc("multi"),
         Quoted({"c.pdf", "b.pdf"}),
         {Doc("multi/c.pdf"), Doc("multi/b.pdf")}},
        {"linked folder typed",
         [&](QFileDialog* d) { TypeAndEnter(d, Doc("link")); },
         Doc("link"),
         "here.pdf",
         {Doc("link/here.pdf")}},
        {"chosen and Open pressed",
         [&](QFileDialog* d) {
             ClickInList(d, Doc("multi"));
             PressOpen(d);
         },
         Doc("multi"),
         "b.pdf",
         {Doc("multi/b.pdf")}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.way);
        window->lvPhoto->clear();
        QString entered;
        bool stayedOpen = false;
        // The dialog starts in the test folder, and `entered` is read right after entering, before
        // any name is typed.
        Add("", [&](QFileDialog* dialog) {
            c.enter(dialog);
            stayedOpen = dialog->isVisible();
            entered = dialog->directory().absolutePath();
            // If the dialog closed, no folder was entered and nothing more is typed.
            if (stayedOpen) {
                WaitUntilListed(dialog);
                TypeAndEnter(dialog, c.then);
            }
        });
        EXPECT_TRUE(stayedOpen);
        EXPECT_EQ(entered, c.entered);
        EXPECT_EQ(ListEntries(), c.added);
    }
}

} // namespace

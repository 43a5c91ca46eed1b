/*
 * Test helpers that answer the folder-browser dialog as a user would. AnswerNextFolderBrowser
 * registers a callback with OnNextModal. When the dialog opens, the callback confirms it is the
 * folder browser and runs `then`. It then selects the folder and presses Ok, or presses Cancel
 * when no folder is given. Selection starts at the deepest top-level place that holds the path,
 * then expands one folder at a time with the Right key, waiting for each child row to appear
 * before clicking it. Every failure is reported with ADD_FAILURE, and the dialog is closed or
 * cancelled so the test does not hang.
 */
#include "support/FolderBrowserDriver.h"

#include "support/ModalDriver.h"
#include "support/WindowWaits.h"

#include <QFileSystemModel>
#include <QPushButton>
#include <QStringList>
#include <QTreeView>
#include <QtTest/QTest>
#include <gtest/gtest.h>

namespace testsupport {

namespace {

// Scrolls first so the row has an on-screen rect, then clicks 4 pixels inside its left edge on the
// viewport, which receives the view's mouse events.
void ClickRow(QTreeView* tree, const QModelIndex& index) {
    tree->scrollTo(index);
    const QRect row = tree->visualRect(index);
    QTest::mouseClick(tree->viewport(), Qt::LeftButton, {},
                      QPoint(row.left() + 4, row.center().y()));
}

// Returns an invalid index when no child matches, which is what WaitFor keeps polling on.
QModelIndex ChildNamed(QTreeView* tree, const QModelIndex& parent, const QString& name) {
    const QAbstractItemModel* model = tree->model();
    for (int row = 0; row < model->rowCount(parent); ++row) {
        const QModelIndex child = model->index(row, 0, parent);
        if (child.data().toString() == name) {
            return child;
        }
    }
    return {};
}

// The top-level place whose folder holds `path`, the deepest when several do.
QModelIndex PlaceHolding(QTreeView* tree, const QString& path, QString& placePath) {
    const QAbstractItemModel* model = tree->model();
    QModelIndex best;
    for (int row = 0; row < model->rowCount(); ++row) {
        const QModelIndex place = model->index(row, 0);
        const QString candidate = place.data(QFileSystemModel::FilePathRole).toString();
        // The trailing slash stops "/data" from matching "/database/x"; a root "/" already ends in
        // one, so it is not doubled.
        const QString prefix = candidate.endsWith('/') ? candidate : candidate + '/';
        // placePath only grows, so with "/" and "/home" both holding "/home/u", "/home" wins.
        if ((path == candidate || path.startsWith(prefix)) && candidate.size() > placePath.size()) {
            best = place;
            placePath = candidate;
        }
    }
    return best;
}

} // namespace

QTreeView* FolderTree(QWidget* modal) {
    auto* tree = modal->findChild<QTreeView*>("tvFolders");
    // Closes an unexpected dialog so it cannot block the test.
    if (modal->objectName() != "FolderBrowser" || tree == nullptr) {
        ADD_FAILURE() << "expected the folder browser, got " << modal->metaObject()->className();
        modal->close();
        return nullptr;
    }
    return tree;
}

void PressBrowserButton(QWidget* browser, QDialogButtonBox::StandardButton button) {
    auto* buttons = browser->findChild<QDialogButtonBox*>("buttonBox");
    ASSERT_NE(buttons, nullptr);
    QTest::mouseClick(buttons->button(button), Qt::LeftButton);
}

bool SelectInFolderTree(QTreeView* tree, const std::string& path) {
    const QString wanted = QString::fromStdString(path);
    QString placePath;
    QModelIndex at = PlaceHolding(tree, wanted, placePath);
    if (!at.isValid()) {
        ADD_FAILURE() << "no place of the tree holds " << path;
        return false;
    }
    ClickRow(tree, at);
    // With place "/home" and path "/home/u/docs", mid gives "/u/docs", and the split yields "u"
    // and "docs".
    for (const QString& name : wanted.mid(placePath.size()).split('/', Qt::SkipEmptyParts)) {
        // Right expands the row clicked just before.
        QTest::keyClick(tree, Qt::Key_Right);
        const QModelIndex parent = at;
        if (!testsupport::WaitFor([&] { return ChildNamed(tree, parent, name).isValid(); })) {
            ADD_FAILURE() << "the tree shows no folder " << name.toStdString() << " on the way to "
                          << path;
            return false;
        }
        // Looked up again because the index found inside the wait lambda is not kept.
        at = ChildNamed(tree, parent, name);
        ClickRow(tree, at);
    }
    const QModelIndexList selected = tree->selectionModel()->selectedIndexes();
    // Exactly the final row must be selected, nothing else.
    if (selected != QModelIndexList{at}) {
        ADD_FAILURE() << "clicking did not select " << path;
        return false;
    }
    return true;
}

void AnswerNextFolderBrowser(const std::string& folder, std::function<void()> then) {
    OnNextModal([folder, then](QWidget* modal) {
        QTreeView* tree = FolderTree(modal);
        if (tree == nullptr) {
            return;
        }
        if (then) {
            then();
        }
        // A failed selection still cancels, so the modal closes.
        if (!folder.empty() && !SelectInFolderTree(tree, folder)) {
            PressBrowserButton(modal, QDialogButtonBox::Cancel);
            return;
        }
        PressBrowserButton(modal, folder.empty() ? QDialogButtonBox::Cancel : QDialogButtonBox::Ok);
    });
}

} // namespace testsupport

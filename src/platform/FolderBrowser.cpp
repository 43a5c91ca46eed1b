/*
 * Builds the modal folder chooser from a caption, a tree view over FolderTreeModel's places, and
 * OK and Cancel buttons. OK stays disabled until a folder is selected. Once the dialog is
 * accepted, ChooseFolder reads the selected entry's file path and converts it into the file
 * system's encoding. A cancelled dialog or an empty path gives nothing.
 */
#include "FolderBrowser.h"

#include "FolderTreeModel.h"

#include <QDialog>
#include <QDialogButtonBox>
#include <QFile>
#include <QFileSystemModel>
#include <QItemSelectionModel>
#include <QLabel>
#include <QPushButton>
#include <QTreeView>
#include <QVBoxLayout>

namespace platform {

namespace {

// A plain tree of folders under a line of text, with OK and Cancel. Nothing in it can make,
// rename, move or delete a folder, and it keeps nothing from one showing to the next.
class FolderBrowser : public QDialog {
public:
    FolderBrowser(QWidget* owner, const QString& title) : QDialog(owner) {
        setObjectName("FolderBrowser");
        setWindowTitle(title);

        auto* caption = new QLabel(title, this);
        caption->setObjectName("lblTitle");
        // Plain text keeps the title from being read as markup.
        caption->setTextFormat(Qt::PlainText);
        caption->setWordWrap(true);

        tree_ = new QTreeView(this);
        tree_->setObjectName("tvFolders");
        // The model is parented to the tree, so the two are destroyed together.
        tree_->setModel(new FolderTreeModel(FolderTreeModel::DesktopPlaces(), tree_));
        tree_->setHeaderHidden(true);
        tree_->setUniformRowHeights(true);
        tree_->setSelectionMode(QAbstractItemView::SingleSelection);
        tree_->setEditTriggers(QAbstractItemView::NoEditTriggers);
        tree_->setDragDropMode(QAbstractItemView::NoDragDrop);
        tree_->setContextMenuPolicy(Qt::PreventContextMenu);

        auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
        buttons->setObjectName("buttonBox");
        ok_ = buttons->button(QDialogButtonBox::Ok);
        ok_->setEnabled(false);
        connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
        connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
        connect(tree_->selectionModel(), &QItemSelectionModel::selectionChanged, this,
                [this] { ok_->setEnabled(tree_->selectionModel()->hasSelection()); });

        auto* layout = new QVBoxLayout(this);
        layout->addWidget(caption);
        layout->addWidget(tree_);
        layout->addWidget(buttons);
        // The starting size is in pixels, and the layout fills it.
        resize(360, 420);
    }

    // The selected folder's path as the tree reached it.
    QString Chosen() const {
        // The model has a single column, so the first selected index is the folder. FilePathRole
        // comes from the source file model for place entries as well.
        const QModelIndexList selected = tree_->selectionModel()->selectedIndexes();
        return selected.isEmpty()
                   ? QString()
                   : selected.first().data(QFileSystemModel::FilePathRole).toString();
    }

private:
    QTreeView* tree_;
    QPushButton* ok_;
};

} // namespace

std::optional<std::string> ChooseFolder(QWidget* owner, const std::string& title) {
    FolderBrowser browser(owner, QString::fromStdString(title));
    if (browser.exec() != QDialog::Accepted) {
        return std::nullopt;
    }
    const QString chosen = browser.Chosen();
    if (chosen.isEmpty()) {
        return std::nullopt;
    }
    // encodeName turns the path into the file system's local 8-bit form.
    return QFile::encodeName(chosen).toStdString();
}

} // namespace platform

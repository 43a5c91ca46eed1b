#include "FolderBrowser.h"

#include <QFile>
#include <QFileDialog>
#include <QStringList>

namespace platform {

std::optional<std::string> ChooseFolder(QWidget* owner, const std::string& title) {
    QFileDialog dialog(owner, QString::fromStdString(title));
    dialog.setFileMode(QFileDialog::Directory);
    // The desktop's own choosers offer a new-folder button that cannot be turned off, so Qt's
    // chooser is used. Hiding its button also drops the new-folder entry of its context menu.
    dialog.setOptions(QFileDialog::ShowDirsOnly | QFileDialog::DontUseNativeDialog);
    if (QWidget* newFolder = dialog.findChild<QWidget*>("newFolderButton")) {
        newFolder->hide();
    }
    if (dialog.exec() != QDialog::Accepted) {
        return std::nullopt;
    }
    const QStringList chosen = dialog.selectedFiles();
    if (chosen.isEmpty()) {
        return std::nullopt;
    }
    return QFile::encodeName(chosen.first()).toStdString();
}

} // namespace platform

#include "CommonDialog.h"

#include "Dialogs.h"

#include <QDir>
#include <QFileDialog>
#include <QStringList>

namespace platform {

namespace {

// Qt writes a filter as "Description (patterns)"; the program's filters are "Description|pattern"
// pairs.
QStringList QtNameFilters(const std::string& filter) {
    const QStringList parts = QString::fromStdString(filter).split('|');
    QStringList filters;
    for (qsizetype i = 0; i + 1 < parts.size(); i += 2) {
        filters << QStringLiteral("%1 (%2)").arg(parts[i].trimmed(), parts[i + 1]);
    }
    return filters;
}

// Qt's dialog would refuse names of files that do not exist; without that flag, typed names come
// back as they are, like any other.
class OpenDialog : public QFileDialog {
public:
    OpenDialog(QWidget* owner, bool fileMustExist)
        : QFileDialog(owner), fileMustExist_(fileMustExist) {}

    void accept() override {
        if (fileMustExist_) {
            QFileDialog::accept();
        } else {
            chosen_ = selectedFiles();
            QDialog::accept();
        }
    }

    QStringList chosen() const { return fileMustExist_ ? selectedFiles() : chosen_; }

private:
    bool fileMustExist_;
    QStringList chosen_;
};

} // namespace

std::string ChosenNamesText(const std::string& folder, const std::vector<std::string>& paths) {
    if (paths.size() == 1) {
        return paths.front();
    }
    const QDir dir(QString::fromStdString(folder));
    std::string text = folder;
    for (const std::string& path : paths) {
        text += '\0';
        text += dir.relativeFilePath(QString::fromStdString(path)).toStdString();
    }
    return text;
}

void CommonDialog::ShowOpen(QWidget* owner) {
    OpenDialog dialog(owner, (Flags & kFileMustExist) != 0);
    dialog.setAcceptMode(QFileDialog::AcceptOpen);
    dialog.setFileMode((Flags & kAllowMultiSelect) != 0 ? QFileDialog::ExistingFiles
                                                        : QFileDialog::ExistingFile);
    const QStringList filters = QtNameFilters(Filter);
    dialog.setNameFilters(filters);
    if (FilterIndex >= 1 && FilterIndex <= filters.size()) {
        dialog.selectNameFilter(filters[FilterIndex - 1]);
    }
    if (!FileName.empty()) {
        dialog.selectFile(QString::fromStdString(FileName));
    }

    FileName.clear();
    if (dialog.exec() != QDialog::Accepted || dialog.chosen().isEmpty()) {
        return;
    }
    std::vector<std::string> paths;
    for (const QString& path : dialog.chosen()) {
        paths.push_back(path.toStdString());
    }
    const std::string folder = dialog.directory().absolutePath().toStdString();
    const std::string text = ChosenNamesText(folder, paths);
    if (text.size() > static_cast<std::size_t>(MaxFileSize)) {
        MsgBox(owner, "Too many files were chosen at once. Please choose fewer files.", kOkOnly,
               "VELMORA");
        return;
    }
    FileName = text;
}

} // namespace platform

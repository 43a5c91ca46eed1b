#include "CommonDialog.h"

#include "Dialogs.h"
#include "FileSystem.h"

#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QLineEdit>
#include <QListView>
#include <QStringList>
#include <algorithm>
#include <string_view>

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

// Without the must-exist flag, typed names of files that do not exist come back like any other,
// where Qt's dialog would refuse them. A folder among the chosen names is entered, as in every
// file dialog.
class OpenDialog : public QFileDialog {
public:
    OpenDialog(QWidget* owner, bool fileMustExist)
        : QFileDialog(owner), fileMustExist_(fileMustExist) {}

    void accept() override {
        if (fileMustExist_) {
            QFileDialog::accept();
            return;
        }
        const QStringList files = selectedFiles();
        if (files.isEmpty()) {
            return;
        }
        for (const QString& file : files) {
            const QFileInfo info(file);
            if (info.isDir()) {
                Enter(info.absoluteFilePath());
                return;
            }
        }
        chosen_ = files;
        QDialog::accept();
    }

    QStringList chosen() const { return fileMustExist_ ? selectedFiles() : chosen_; }

private:
    // Shows `folder` with an empty name box and nothing selected. Emptying the box selects the
    // folder's own entry, which would otherwise mix with the names typed next.
    void Enter(const QString& folder) {
        setDirectory(folder);
        if (auto* nameBox = findChild<QLineEdit*>("fileNameEdit")) {
            nameBox->clear();
        }
        if (auto* list = findChild<QListView*>("listView")) {
            list->selectionModel()->clear();
        }
    }

    bool fileMustExist_;
    QStringList chosen_;
};

// The length of the start that every path shares up to the separator that ends their deepest
// common folder; 0 when that folder is the root. A run of separators counts from its first.
std::size_t CommonFolderLength(const std::vector<std::string>& paths) {
    std::string_view common = paths.front();
    for (const std::string& path : paths) {
        const auto differ = std::mismatch(common.begin(), common.end(), path.begin(), path.end());
        common = common.substr(0, static_cast<std::size_t>(differ.first - common.begin()));
    }
    std::size_t cut = common.rfind(kPathSeparator);
    if (cut == std::string_view::npos) {
        return 0;
    }
    while (cut > 0 && common[cut - 1] == kPathSeparator) {
        --cut;
    }
    return cut;
}

} // namespace

std::string ChosenNamesText(const std::vector<std::string>& paths) {
    if (paths.size() == 1) {
        return paths.front();
    }
    const std::size_t cut = CommonFolderLength(paths);
    std::string text = cut == 0 ? std::string(1, kPathSeparator) : paths.front().substr(0, cut);
    for (const std::string& path : paths) {
        text += '\0';
        text += path.substr(cut + 1);
    }
    return text;
}

void CommonDialog::ShowOpen(QWidget* owner) {
    OpenDialog dialog(owner, (Flags & kFileMustExist) != 0);
    // A dialog of the desktop would bypass the rules above.
    dialog.setOption(QFileDialog::DontUseNativeDialog);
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
        paths.push_back(QFile::encodeName(path).toStdString());
    }
    const std::string text = ChosenNamesText(paths);
    if (text.size() > static_cast<std::size_t>(MaxFileSize)) {
        MsgBox(owner, "Too many files were chosen at once. Please choose fewer files.", kOkOnly,
               "VELMORA");
        return;
    }
    FileName = text;
}

} // namespace platform

#pragma once

#include <string>
#include <vector>

class QWidget;

namespace platform {

// The file-open dialog with the settings its callers make before each use. ShowOpen gives the
// chosen names back in FileName: one full path, or the folder followed by a NUL and a name for
// each chosen file; the empty text when the user cancelled.
class CommonDialog {
public:
    static constexpr int kAllowMultiSelect = 0x200;
    static constexpr int kFileMustExist = 0x1000;
    static constexpr int kExplorer = 0x80000;
    static constexpr int kLongNames = 0x200000;

    int Flags = 0;
    // "Description|pattern" pairs, separated by "|".
    std::string Filter;
    // The active filter, counted from 1.
    int FilterIndex = 1;
    // The longest chosen-names text the caller accepts, in bytes.
    int MaxFileSize = 260;
    std::string FileName = "*.pdf";

    // Shows the dialog modally over `owner` and sets FileName from the user's choice. When the
    // chosen names would not fit into MaxFileSize, says so and gives the empty text.
    void ShowOpen(QWidget* owner);
};

// The chosen-names text for `paths`, full paths as the user chose them: the path itself for one
// file; else the deepest folder they share and, after a NUL each, the rest of each path below
// it, so that the folder, a separator and a name give back that path exactly as chosen.
std::string ChosenNamesText(const std::vector<std::string>& paths);

} // namespace platform

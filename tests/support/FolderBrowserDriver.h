#pragma once

#include <QDialogButtonBox>
#include <functional>
#include <string>

class QTreeView;
class QWidget;

namespace testsupport {

// The folder browser's tree of folders; a test failure and null when `modal` is another window.
QTreeView* FolderTree(QWidget* modal);

// Presses one of the folder browser's buttons (Ok or Cancel).
void PressBrowserButton(QWidget* browser, QDialogButtonBox::StandardButton button);

// Opens the tree down to the folder `path` as a user does: clicks the top-level place that holds
// it, then presses Right to open each folder and clicks the next one once it shows. Leaves
// `path` selected. False, with a test failure, when a folder on the way does not show.
bool SelectInFolderTree(QTreeView* tree, const std::string& path);

// Answers the next folder browser: selects `folder` in its tree and presses OK, or presses Cancel
// when `folder` is empty. `then` runs first, while it is open.
void AnswerNextFolderBrowser(const std::string& folder, std::function<void()> then = {});

} // namespace testsupport

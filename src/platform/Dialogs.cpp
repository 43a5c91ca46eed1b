/*
 * Shows the program's message boxes through QMessageBox.
 */
#include "Dialogs.h"

#include <QMessageBox>

namespace platform {

void MsgBox(QWidget* owner, const std::string& text, int style, const std::string& title) {
    // Only kExclamation brings the warning icon; every other style shows none.
    QMessageBox box(style == kExclamation ? QMessageBox::Warning : QMessageBox::NoIcon,
                    QString::fromStdString(title), QString::fromStdString(text), QMessageBox::Ok,
                    owner);
    box.exec();
}

} // namespace platform

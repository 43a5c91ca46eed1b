#include "Dialogs.h"

#include <QGuiApplication>
#include <QMessageBox>
#include <QScreen>

namespace platform {

void MsgBox(QWidget* owner, const std::string& text, int style, const std::string& title) {
    QMessageBox box(style == kExclamation ? QMessageBox::Warning : QMessageBox::NoIcon,
                    QString::fromStdString(title), QString::fromStdString(text), QMessageBox::Ok,
                    owner);
    box.exec();
}

} // namespace platform

namespace platform {

void CentreOnScreen(QWidget* window) {
    if (const QScreen* screen = QGuiApplication::primaryScreen()) {
        QRect frame = window->frameGeometry();
        frame.moveCenter(screen->availableGeometry().center());
        window->move(frame.topLeft());
    }
}

} // namespace platform

#pragma once

#include <QMessageBox>
#include <QString>
#include <functional>
#include <memory>

class QWidget;

namespace testsupport {

// Runs `action` from the event loop on the first modal window that becomes active after this
// call (a window already modal when it is called does not count). Gives up after a minute.
void OnNextModal(std::function<void(QWidget*)> action);

// What a message box showed before the test closed it.
struct ShownMessage {
    bool shown = false;
    QString title;
    QString text;
    QMessageBox::Icon icon = QMessageBox::NoIcon;
    int buttonCount = 0;
};

// Records the next message box and presses its OK button.
std::shared_ptr<ShownMessage> AcceptNextMessageBox();

} // namespace testsupport

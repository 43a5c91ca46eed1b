/*
 * Polls every 5 ms from the event loop for a new, visible modal widget and hands it to a callback,
 * stopping after one match or when the deadline passes. The message-box helper uses this to copy
 * the box's title, text, icon and button count into a shared result that the caller reads after
 * the box is dismissed.
 */
#include "support/ModalDriver.h"

#include "support/WindowWaits.h"

#include <QAbstractButton>
#include <QApplication>
#include <QDeadlineTimer>
#include <QPointer>
#include <QTimer>
#include <QtTest/QTest>

namespace testsupport {

void OnNextModal(std::function<void(QWidget*)> action) {
    auto* poll = new QTimer(qApp);
    // Held as a QPointer, so if the earlier modal is destroyed it reads as null rather than
    // dangling.
    const QPointer<QWidget> before = QApplication::activeModalWidget();
    const QDeadlineTimer deadline(kWindowTimeoutMs);
    QObject::connect(poll, &QTimer::timeout, poll, [poll, before, deadline, action] {
        QWidget* modal = QApplication::activeModalWidget();
        if (modal != nullptr && modal != before.data() && modal->isVisible()) {
            poll->stop();
            // deleteLater rather than delete, because this runs inside the timer's own timeout
            // signal.
            poll->deleteLater();
            action(modal);
        } else if (deadline.hasExpired()) {
            poll->stop();
            poll->deleteLater();
        }
    });
    poll->start(5);
}

std::shared_ptr<ShownMessage> AcceptNextMessageBox() {
    auto shown = std::make_shared<ShownMessage>();
    OnNextModal([shown](QWidget* modal) {
        auto* box = qobject_cast<QMessageBox*>(modal);
        // A modal that is not a message box is left open, and shown stays false.
        if (box == nullptr) {
            return;
        }
        shown->shown = true;
        shown->title = box->windowTitle();
        shown->text = box->text();
        shown->icon = box->icon();
        shown->buttonCount = static_cast<int>(box->buttons().size());
        // A box without an OK button is closed instead.
        if (QAbstractButton* ok = box->button(QMessageBox::Ok)) {
            QTest::mouseClick(ok, Qt::LeftButton);
        } else {
            box->close();
        }
    });
    return shown;
}

} // namespace testsupport

/*
 * Implements the main-window fixture's list helpers and the file-dialog answerer. The helpers read
 * and fill window->lvPhoto directly. ChooseInNextFileDialog registers a callback with OnNextModal
 * that finds the dialog's button box and name box by their object names, so it must be called
 * before the action that opens the dialog.
 */
#include "mainwin/MainWindowFixture.h"

#include "support/ModalDriver.h"

#include <QDialogButtonBox>
#include <QFileDialog>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QtTest/QTest>

QStringList MainWindowFixture::ListEntries() const {
    QStringList entries;
    for (int i = 0; i < window->lvPhoto->count(); ++i) {
        entries << window->lvPhoto->item(i)->text();
    }
    return entries;
}

int MainWindowFixture::SelectedIndex() const {
    const QList<QListWidgetItem*> selected = window->lvPhoto->selectedItems();
    // Only the first selected item's row counts; with no selection the result is -1.
    return selected.isEmpty() ? -1 : window->lvPhoto->row(selected.front());
}

void MainWindowFixture::FillList(const QStringList& entries) {
    window->lvPhoto->addItems(entries);
}

void ChooseInNextFileDialog(const QString& folder, const QStringList& names) {
    testsupport::OnNextModal([folder, names](QWidget* modal) {
        auto* dialog = qobject_cast<QFileDialog*>(modal);
        // An ASSERT inside the callback returns from the callback only, not from the test.
        ASSERT_NE(dialog, nullptr) << "expected the file dialog";
        auto* buttons = dialog->findChild<QDialogButtonBox*>("buttonBox");
        ASSERT_NE(buttons, nullptr);
        if (names.isEmpty()) {
            QTest::mouseClick(buttons->button(QDialogButtonBox::Cancel), Qt::LeftButton);
            return;
        }
        dialog->setDirectory(folder);
        QString typed;
        for (const QString& name : names) {
            // One name is typed bare, but several are each quoted with a trailing space. For c.pdf
            // and a.pdf, the trimmed text is "c.pdf" "a.pdf".
            typed += names.size() == 1 ? name : "\"" + name + "\" ";
        }
        auto* nameBox = dialog->findChild<QLineEdit*>("fileNameEdit");
        ASSERT_NE(nameBox, nullptr);
        nameBox->setText(typed.trimmed());
        QPushButton* open = buttons->button(QDialogButtonBox::Open);
        // A disabled Open button would ignore the click, so the typed text must have enabled it.
        ASSERT_TRUE(open->isEnabled());
        QTest::mouseClick(open, Qt::LeftButton);
    });
}

/*
 * Builds the fixed-size About dialog. The picture is painted over the whole dialog, a child widget
 * over part of it acts as the link, and a white transparent label shows the version. A left click
 * on the link reaches the dialog through its event filter, and reject() lets the dialog close only
 * once closeEvent has marked it as closing.
 */
#include "frmAbout.h"

#include "WebLinks.h"
#include "platform/Controls.h"
#include "platform/Shell.h"
#include "platform/Twips.h"
#include "platform/WindowFrame.h"
#include "resources/Artwork.h"

#include <QCloseEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>

using platform::TwipsToPixels;

frmAbout::frmAbout(QWidget* owner) : QDialog(owner), picture_(resources::AboutPicture()) {
    setObjectName("frmAbout");
    setWindowTitle("About...");
    setWindowIcon(resources::ApplicationIcon());
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                   Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint);
    setFixedSize(TwipsToPixels(6000), TwipsToPixels(3825));

    Image1 = platform::PlaceControl<QWidget>(this, "Image1", {4680, 120, 1335, 255});
    // The dialog filters Image1's events itself, so Image1 needs no subclass to react to clicks.
    Image1->installEventFilter(this);

    lblVersion = platform::PlaceLabel(this, "lblVersion", "v1.1", {5300, 3240, 495, 255});
    lblVersion->setStyleSheet("color: white; background: transparent;");

    platform::CentreOnScreen(this);
}

void frmAbout::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.drawPixmap(0, 0, picture_);
}

bool frmAbout::eventFilter(QObject* watched, QEvent* event) {
    // A click counts only on a left-button release inside Image1, so pressing there and dragging
    // off opens nothing; a counted click is consumed.
    if (watched == Image1 && event->type() == QEvent::MouseButtonRelease &&
        static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton &&
        Image1->rect().contains(static_cast<QMouseEvent*>(event)->position().toPoint())) {
        Image1_Click();
        return true;
    }
    return QDialog::eventFilter(watched, event);
}

void frmAbout::Image1_Click() {
    platform::ShellExecute(this, "open", WebLinks::Address(WebLinks::kHomePage));
}

// Escape must not close the box; only its close box does.
void frmAbout::reject() {
    if (closing_) {
        QDialog::reject();
    }
}

void frmAbout::closeEvent(QCloseEvent* event) {
    // This is set before the base handler runs, because that handler's close path reaches
    // reject(), which must then let the dialog close.
    closing_ = true;
    QDialog::closeEvent(event);
}

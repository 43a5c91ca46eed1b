#include "mainwin/frmDummy.h"

#include <QCoreApplication>
#include <QPointer>
#include <QTimer>

namespace mainwin {

namespace {

QPointer<frmDummy>& LoadedWindow() {
    static QPointer<frmDummy> window;
    return window;
}

} // namespace

frmDummy& frmDummy::instance() {
    QPointer<frmDummy>& window = LoadedWindow();
    if (window.isNull()) {
        window = new frmDummy();
    }
    return *window;
}

void frmDummy::unload() {
    delete LoadedWindow().data();
}

frmDummy::frmDummy() {
    setObjectName("frmDummy");
    setWindowTitle("Form1");
    setWindowFlags(Qt::Tool | Qt::FramelessWindowHint);
    Timer1 = new QTimer(this);
    Timer1->setObjectName("Timer1");
    Timer1->setInterval(300);
    connect(Timer1, &QTimer::timeout, this, &frmDummy::Timer1_Timer);
}

void frmDummy::Timer1_Timer() {
    // The main window has unloaded itself by now; ending the event loop ends the program,
    // and the windows still loaded go with it.
    QCoreApplication::exit(0);
}

} // namespace mainwin

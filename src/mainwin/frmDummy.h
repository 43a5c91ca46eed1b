#pragma once

#include <QWidget>

class QTimer;

namespace mainwin {

// A hidden window whose timer ends the program shortly after the main window has closed.
class frmDummy : public QWidget {
    Q_OBJECT

public:
    // The one window, created hidden on first use.
    static frmDummy& instance();
    static void unload();

    QTimer* Timer1;

private:
    frmDummy();
    void Timer1_Timer();
};

} // namespace mainwin

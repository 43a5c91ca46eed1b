#include "conversion/StartConversion.h"

#include "conversion/frmProgress.h"

#include <QTimer>

namespace conversion {

void StartConversion(QWidget* owner, QListWidget& lvPhoto) {
    frmProgress window(owner, lvPhoto);
    window.Timer1->start();
    window.exec();
}

} // namespace conversion

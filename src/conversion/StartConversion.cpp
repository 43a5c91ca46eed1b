/*
 * Runs one conversion by arming the window's timer before the modal exec, so the run starts inside
 * that loop.
 */
#include "conversion/StartConversion.h"

#include "conversion/frmProgress.h"

#include <QTimer>
#include <utility>

namespace conversion {

void StartConversion(QWidget* owner, QListWidget& lvPhoto, RunOptions options) {
    frmProgress window(owner, lvPhoto, std::move(options));
    window.Timer1->start();
    window.exec();
}

} // namespace conversion

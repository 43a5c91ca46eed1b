/*
 * Gives the rest of the program a way to run pending events.
 */
#include "platform/Events.h"

#include <QCoreApplication>

namespace platform {

void DoEvents() {
    QCoreApplication::processEvents();
}

} // namespace platform

#include "mainwin/frmDummy.h"
#include "mainwin/frmMain.h"
#include "resources/Artwork.h"
#include "resources/Product.h"
#include "settings/frmSettings.h"

#include <QApplication>
#include <QPointer>
#include <cstdio>
#include <cstdlib>

namespace {

bool HasDesktopSession() {
    const auto isSet = [](const char* name) {
        const char* value = std::getenv(name);
        return value != nullptr && value[0] != '\0';
    };
    return isSet("DISPLAY") || isSet("WAYLAND_DISPLAY") || isSet("QT_QPA_PLATFORM");
}

} // namespace

int main(int argc, char* argv[]) {
    if (!HasDesktopSession()) {
        std::fputs("velmora: no desktop session (none of DISPLAY, WAYLAND_DISPLAY and "
                   "QT_QPA_PLATFORM is set)\n",
                   stderr);
        return 1;
    }
    QApplication app(argc, argv);
    QApplication::setApplicationName(resources::kApplicationName);
    QApplication::setApplicationVersion(resources::kVersion);
    // Dialogs of the platform (file and folder choosers, message boxes) bear it too.
    QApplication::setWindowIcon(resources::ApplicationIcon());
    // Closing the main window does not end the program by itself: the hidden exit timer does.
    QApplication::setQuitOnLastWindowClosed(false);

    QPointer<mainwin::frmMain> mainWindow = new mainwin::frmMain();
    mainWindow->show();
    const int result = QApplication::exec();

    delete mainWindow.data();
    settings::frmSettings::unload();
    mainwin::frmDummy::unload();
    return result;
}

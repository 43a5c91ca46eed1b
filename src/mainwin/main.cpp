#include "frmDummy.h"
#include "frmMain.h"
#include "resources/Artwork.h"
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
        std::fputs("velmora: no desktop session (neither DISPLAY nor WAYLAND_DISPLAY is set)\n",
                   stderr);
        return 1;
    }
    QApplication app(argc, argv);
    QApplication::setApplicationName("Velmora");
    QApplication::setApplicationVersion("1.1");
    // Dialogs of the platform (file and folder choosers, message boxes) bear it too.
    QApplication::setWindowIcon(resources::ApplicationIcon());
    // Closing the main window does not end the program by itself: the hidden exit timer does.
    QApplication::setQuitOnLastWindowClosed(false);

    QPointer<frmMain> mainWindow = new frmMain();
    mainWindow->show();
    const int result = QApplication::exec();

    delete mainWindow.data();
    frmSettings::unload();
    frmDummy::unload();
    return result;
}

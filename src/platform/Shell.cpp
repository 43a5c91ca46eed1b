/*
 * Sends ShellExecute's item either to a handler set through SetShellHandler, kept in one
 * function-local static, or to the desktop's opener as a URL; the verb reaches only an installed
 * handler.
 */
#include "platform/Shell.h"

#include <QDesktopServices>
#include <QString>
#include <QUrl>

namespace platform {

namespace {

ShellHandler& InstalledHandler() {
    static ShellHandler handler;
    return handler;
}

QUrl UrlForItem(const std::string& item) {
    const QString text = QString::fromStdString(item);
    const QUrl url(text, QUrl::StrictMode);
    if (url.isValid() && (url.scheme() == "https" || url.scheme() == "http")) {
        return url;
    }
    // Anything else, such as a relative path or an address that fails the strict parse, is opened
    // as a local path.
    return QUrl::fromLocalFile(text);
}

} // namespace

void ShellExecute(QWidget*, const std::string& verb, const std::string& item) {
    if (const ShellHandler& handler = InstalledHandler()) {
        handler(verb, item);
        return;
    }
    QDesktopServices::openUrl(UrlForItem(item));
}

ShellHandler SetShellHandler(ShellHandler handler) {
    ShellHandler previous = std::move(InstalledHandler());
    InstalledHandler() = std::move(handler);
    return previous;
}

} // namespace platform

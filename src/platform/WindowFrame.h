#pragma once

#include <QRect>
#include <functional>

class QWidget;

// A window's frame (border, caption) belongs to the window manager, which puts it round the
// window only after the window is shown, and may change it at any time: when the window is
// maximized or restored, or when the window manager redecorates it.
namespace platform {

// The window's outer rectangle on the screen: its client area with the frame that the window
// manager has put round it, as the window manager reports it now.
QRect OuterGeometry(const QWidget* window);

// Calls `changed` from the event loop, once for a burst of changes, whenever the outer size of
// `window` may have changed: when it is shown, resized, moved, maximized, minimized or
// restored, and when the window manager frames it or changes its frame. The watch lasts as long
// as the window.
void WatchFrame(QWidget* window, std::function<void()> changed);

// Places `window` so that its outer rectangle stands in the middle of `area()`, and again each
// time the window manager changes its frame during its first showing, until it is framed or
// something else moves it. Call it before showing the window.
void CentreWindow(QWidget* window, std::function<QRect()> area);

// Centres `window` on the primary screen's available area.
void CentreOnScreen(QWidget* window);

// Centres `window` over the outer rectangle of `owner`'s window; on the screen without owner.
void CentreOverOwner(QWidget* window, QWidget* owner);

} // namespace platform

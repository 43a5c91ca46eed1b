#include "WindowFrame.h"

#include <QAbstractNativeEventFilter>
#include <QCoreApplication>
#include <QEvent>
#include <QGuiApplication>
#include <QPointer>
#include <QScreen>
#include <QTimer>
#include <QWidget>
#include <QWindow>
#include <utility>
#include <xcb/xproto.h>

namespace platform {

namespace {

// The X window that an X event of the window manager's frame work is about, or 0.
xcb_window_t FramedWindowOf(const QByteArray& eventType, const void* message) {
    if (eventType != "xcb_generic_event_t") {
        return 0;
    }
    const auto* event = static_cast<const xcb_generic_event_t*>(message);
    // The top bit marks an event that another client (the window manager) sent.
    switch (event->response_type & 0x7f) {
    case XCB_CONFIGURE_NOTIFY:
        return reinterpret_cast<const xcb_configure_notify_event_t*>(event)->window;
    case XCB_REPARENT_NOTIFY:
        return reinterpret_cast<const xcb_reparent_notify_event_t*>(event)->window;
    case XCB_PROPERTY_NOTIFY:
        return reinterpret_cast<const xcb_property_notify_event_t*>(event)->window;
    default:
        return 0;
    }
}

// Qt reports a changed frame with no event of its own when the client area stays where it was
// (a window manager that redecorates a window), and reports a maximized window's new size
// before it has read the new frame; so the X events that carry frame changes are watched too,
// and `changed` runs once Qt has handled them all.
class FrameWatch : public QObject, public QAbstractNativeEventFilter {
public:
    FrameWatch(QObject* parent, QWidget* window, std::function<void()> changed)
        : QObject(parent), window_(window), changed_(std::move(changed)) {
        pending_.setSingleShot(true);
        pending_.setInterval(0);
        connect(&pending_, &QTimer::timeout, this, [this] { changed_(); });
        window->installEventFilter(this);
        QCoreApplication::instance()->installNativeEventFilter(this);
    }

    bool eventFilter(QObject* watched, QEvent* event) override {
        switch (event->type()) {
        case QEvent::Show:
        case QEvent::Move:
        case QEvent::Resize:
        case QEvent::WindowStateChange:
            pending_.start();
            break;
        default:
            break;
        }
        return QObject::eventFilter(watched, event);
    }

    bool nativeEventFilter(const QByteArray& eventType, void* message, qintptr*) override {
        const xcb_window_t window = FramedWindowOf(eventType, message);
        if (window != 0 && window == window_->internalWinId()) {
            pending_.start();
        }
        return false;
    }

private:
    QWidget* window_;
    std::function<void()> changed_;
    QTimer pending_;
};

// Keeps a window centred while the window manager frames it: before the window is shown its
// frame is unknown, so the first place is only a guess.
class Centring : public QObject {
public:
    Centring(QWidget* window, std::function<QRect()> area)
        : QObject(window), window_(window), area_(std::move(area)) {
        Place();
        new FrameWatch(this, window, [this] { FrameChanged(); });
    }

private:
    void Place() {
        const QRect outer = OuterGeometry(window_);
        const QRect area = area_();
        const QPoint outerTopLeft(area.x() + (area.width() - outer.width()) / 2,
                                  area.y() + (area.height() - outer.height()) / 2);
        placed_ = outerTopLeft + (window_->geometry().topLeft() - outer.topLeft());
        framed_ = outer.size() != window_->size();
        window_->setGeometry(QRect(placed_, window_->size()));
    }

    void FrameChanged() {
        if (!window_->isVisible()) {
            if (wasShown_) {
                deleteLater();
            }
            return;
        }
        wasShown_ = true;
        // Once it is framed and centred, or the user or the window manager has moved it, its
        // place is no longer ours to keep.
        if (framed_ || window_->windowState() != Qt::WindowNoState ||
            window_->geometry().topLeft() != placed_) {
            deleteLater();
            return;
        }
        Place();
    }

    QWidget* window_;
    std::function<QRect()> area_;
    QPoint placed_;
    bool framed_ = false;
    bool wasShown_ = false;
};

} // namespace

QRect OuterGeometry(const QWidget* window) {
    const QWindow* handle = window->windowHandle();
    if (handle == nullptr || !window->testAttribute(Qt::WA_WState_Created)) {
        return window->geometry();
    }
    // Asked of the platform each time: the widget's own frame geometry is only brought up to
    // date by the next move or resize.
    return window->geometry().marginsAdded(handle->frameMargins());
}

void WatchFrame(QWidget* window, std::function<void()> changed) {
    new FrameWatch(window, window, std::move(changed));
}

void CentreWindow(QWidget* window, std::function<QRect()> area) {
    new Centring(window, std::move(area));
}

void CentreOnScreen(QWidget* window) {
    CentreWindow(window, [] {
        const QScreen* screen = QGuiApplication::primaryScreen();
        return screen != nullptr ? screen->availableGeometry() : QRect();
    });
}

void CentreOverOwner(QWidget* window, QWidget* owner) {
    if (owner == nullptr) {
        CentreOnScreen(window);
        return;
    }
    CentreWindow(window, [owner = QPointer<QWidget>(owner->window())] {
        return owner.isNull() ? QRect() : OuterGeometry(owner);
    });
}

} // namespace platform

#pragma once

#include <QTest>
#include <QWidget>

namespace testsupport {

// How long a test waits for a window to be shown, framed or activated. A window manager on a
// loaded machine (every test process at once, with the sanitizers) can take far longer than Qt's
// default of five seconds; a window that does come returns at once, so a long wait costs nothing.
constexpr int kWindowTimeoutMs = 60'000;

inline bool WaitExposed(QWidget* window) {
    return QTest::qWaitForWindowExposed(window, kWindowTimeoutMs);
}

inline bool WaitActive(QWidget* window) {
    return QTest::qWaitForWindowActive(window, kWindowTimeoutMs);
}

// Waits for what a window manager does to a shown window (frame, placement, focus, state).
template <typename Predicate> bool WaitFor(Predicate done) {
    return QTest::qWaitFor(done, kWindowTimeoutMs);
}

} // namespace testsupport

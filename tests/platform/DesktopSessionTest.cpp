// The desktop fixture: a real X server with a window manager that frames windows.
#include "support/WindowWaits.h"

#include <QApplication>
#include <QGuiApplication>
#include <QTest>
#include <QWidget>
#include <gtest/gtest.h>

namespace {

TEST(DesktopSession, TheWindowManagerFramesAShownWindow) {
    ASSERT_EQ(QGuiApplication::platformName(), "xcb");
    QWidget window;
    window.resize(300, 200);
    window.show();
    ASSERT_TRUE(testsupport::WaitExposed(&window));
    EXPECT_TRUE(testsupport::WaitFor(
        [&] { return window.frameGeometry().height() > window.geometry().height(); }));
    EXPECT_LT(window.frameGeometry().top(), window.geometry().top());
}

} // namespace

// The desktop fixture: a real X server with a window manager that frames windows.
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
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    QTRY_VERIFY(window.frameGeometry().height() > window.geometry().height());
    QTRY_VERIFY(window.frameGeometry().top() < window.geometry().top());
}

} // namespace

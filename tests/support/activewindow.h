#pragma once

#include <QApplication>
#include <QGuiApplication>
#include <QTest>
#include <QWidget>

namespace testplatform {

// Makes the window the one that takes the keys, and returns whether it is.
// Offscreen and on X11 the platform is asked, as a program would, and the
// answer awaited, so that what the test does next meets the new active window.
// Wayland gives no client a way to activate itself; there Qt's own idea of
// the active window is what routes a key to the focused control, and
// QApplication keeps the call that sets it at once (deprecated since Qt 6.5
// for programs, which have no such need).
[[nodiscard]] inline bool activate(QWidget *window)
{
#if QT_VERSION < QT_VERSION_CHECK(6, 5, 0)
    // Before 6.5 the setter is no one's deprecated call, and Qt's offscreen
    // platform under Wine marks keyboard focus only through it.
    QApplication::setActiveWindow(window);
    return true;
#else
    if (QGuiApplication::platformName() == QLatin1String("wayland")) {
        QT_WARNING_PUSH
        QT_WARNING_DISABLE_DEPRECATED
        QApplication::setActiveWindow(window);
        QT_WARNING_POP
        return true;
    }
    window->activateWindow();
    return QTest::qWaitForWindowActive(window);
#endif
}

} // namespace testplatform

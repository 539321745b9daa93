#pragma once
// The X11 window the user is working in (_NET_ACTIVE_WINDOW), with its process id and class.
// Nothing without an X11 display (e.g. a pure Wayland session) or a window manager that tells.
#include <QString>

#include <optional>

struct ActiveWindow {
    qint32 pid = 0;      // _NET_WM_PID, 0 when the window does not say
    QString wmInstance;  // WM_CLASS, first part
    QString wmClass;     // WM_CLASS, second part
    quint32 window = 0;  // the window's id
};

class X11ActiveWindow {
public:
    X11ActiveWindow();
    ~X11ActiveWindow();
    X11ActiveWindow(const X11ActiveWindow&) = delete;
    X11ActiveWindow& operator=(const X11ActiveWindow&) = delete;

    // One call at a time, from any thread (keeps one connection, reopened after an error).
    std::optional<ActiveWindow> get();

private:
    struct Connection;
    Connection* connection_ = nullptr;
};

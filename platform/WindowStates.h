#pragma once
// Window-manager wishes Qt has no call for: a window kept above panels and docks and shown on
// every virtual desktop.
class QWindow;

class WindowStates {
public:
    virtual ~WindowStates() = default;
    // Asks for the window to stay above others and on all desktops; call it before showing the
    // window (a window already on screen is asked through the window manager). Nothing happens
    // where the desktop offers no such thing.
    virtual void keepAboveOnAllDesktops(QWindow* window) = 0;
};

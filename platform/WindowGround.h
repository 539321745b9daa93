#pragma once
// The colour the window system fills a window with by itself when it is shown or uncovered, before
// the program has drawn it: without one a window mapped while the program is busy shows whatever
// lay there before (or black, for a window with alpha), until the program's first drawing arrives.
#include <QColor>

class QWindow;

class WindowGround {
public:
    virtual ~WindowGround() = default;
    // Sets the window's ground to an opaque `colour`; creates the native window if need be.
    // Nothing happens where the window system keeps no such colour.
    virtual void setGround(QWindow* window, QColor colour) = 0;
};

#pragma once
// An Xlib connection of our own, closed with the object. A server that goes away marks it lost
// instead of Xlib ending the process; a lost display is left alone, never closed.
typedef struct _XDisplay Display;

class XlibDisplay {
public:
    // `name` null means $DISPLAY; nothing opened without one (Xlib would try a default display).
    explicit XlibDisplay(const char* name = nullptr);
    ~XlibDisplay();
    XlibDisplay(const XlibDisplay&) = delete;
    XlibDisplay& operator=(const XlibDisplay&) = delete;

    Display* get() const { return display_; }
    explicit operator bool() const { return display_ != nullptr; }
    bool lost() const { return lost_; }

private:
    Display* display_ = nullptr;
    bool lost_ = false;
};

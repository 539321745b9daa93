#include "platform/linux/XTestKeyPoster.h"

#include <X11/Xlib.h>
#include <X11/extensions/XTest.h>
#include <X11/keysym.h>

namespace {

void ioLoi(Display*, void* data) {
    *static_cast<bool*>(data) = true;
}

}  // namespace

struct XTestKeyPoster::X11 {
    Display* dpy = nullptr;
    bool chet = false;
    ~X11() {
        if (dpy && !chet) XCloseDisplay(dpy);
    }
};

XTestKeyPoster::XTestKeyPoster() = default;

XTestKeyPoster::~XTestKeyPoster() {
    delete x11_;
}

XTestKeyPoster::X11* XTestKeyPoster::mo() {
    if (x11_ && x11_->chet) {
        delete x11_;
        x11_ = nullptr;
    }
    if (x11_) return x11_;
    if (qEnvironmentVariableIsEmpty("DISPLAY")) return nullptr;
    auto* x = new X11;
    x->dpy = XOpenDisplay(nullptr);
    int a = 0, b = 0, c = 0, d = 0;
    if (!x->dpy || !XTestQueryExtension(x->dpy, &a, &b, &c, &d)) {
        delete x;
        return nullptr;
    }
    XSetIOErrorExitHandler(x->dpy, ioLoi, &x->chet);
    x11_ = x;
    return x11_;
}

bool XTestKeyPoster::postControlChord(char letter) {
    X11* x = mo();
    if (!x) return false;
    // The keymap as it is now: the user may have switched layouts since the last stroke.
    const KeyCode ctrl = XKeysymToKeycode(x->dpy, XK_Control_L);
    const KeyCode phim = XKeysymToKeycode(x->dpy, KeySym(letter));
    if (!ctrl || !phim) return false;
    bool ok = XTestFakeKeyEvent(x->dpy, ctrl, True, CurrentTime);
    ok = XTestFakeKeyEvent(x->dpy, phim, True, CurrentTime) && ok;
    ok = XTestFakeKeyEvent(x->dpy, phim, False, CurrentTime) && ok;
    ok = XTestFakeKeyEvent(x->dpy, ctrl, False, CurrentTime) && ok;
    XSync(x->dpy, False);
    return ok && !x->chet;
}

quint32 XTestKeyPoster::heldModifiers() {
    X11* x = mo();
    if (!x) return 0;
    Window goc = 0, con = 0;
    int rx = 0, ry = 0, wx = 0, wy = 0;
    unsigned int mask = 0;
    if (!XQueryPointer(x->dpy, DefaultRootWindow(x->dpy), &goc, &con, &rx, &ry, &wx, &wy, &mask) && x->chet) return 0;
    quint32 m = 0;
    if (mask & ShiftMask) m |= KeyModifier::Shift;
    if (mask & ControlMask) m |= KeyModifier::Control;
    if (mask & Mod1Mask) m |= KeyModifier::Alt;
    if (mask & Mod4Mask) m |= KeyModifier::Super;
    return m;
}

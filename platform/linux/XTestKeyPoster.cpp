/*
 * Sends Control chords as fake key events and reads the held modifiers, both over one Xlib
 * connection that opens on demand. Each public call goes through display(), which replaces a lost
 * connection or reports that there is none. Posting then fails with false, and the modifiers read
 * as 0.
 */
#include "platform/linux/XTestKeyPoster.h"

#include "platform/linux/X11Modifiers.h"

#include <X11/Xlib.h>
#include <X11/extensions/XTest.h>
#include <X11/keysym.h>

// The table spells its masks as plain shifts; this ties their union to Xlib's own constants at
// compile time.
static_assert(X11Modifiers::toMask(KeyModifier::Shift | KeyModifier::Control | KeyModifier::Alt | KeyModifier::Super) ==
              (ShiftMask | ControlMask | Mod1Mask | Mod4Mask));

XTestKeyPoster::XTestKeyPoster() = default;

XTestKeyPoster::~XTestKeyPoster() = default;

XlibDisplay* XTestKeyPoster::display() {
    if (display_ && display_->lost()) display_.reset();
    if (display_) return display_.get();
    auto d = std::make_unique<XlibDisplay>();
    int event = 0, error = 0, major = 0, minor = 0;
    // The new connection is kept only if XTest answers. Otherwise it closes here with display_
    // still null, so the next call tries again.
    if (!*d || !XTestQueryExtension(d->get(), &event, &error, &major, &minor)) return nullptr;
    display_ = std::move(d);
    return display_.get();
}

bool XTestKeyPoster::postControlChord(char letter) {
    XlibDisplay* x = display();
    if (!x) return false;
    Display* dpy = x->get();
    // The keymap as it is now: the user may have switched layouts since the last stroke.
    const KeyCode ctrl = XKeysymToKeycode(dpy, XK_Control_L);
    // Latin-1 keysyms equal their character codes, so 'c' can be passed as it is.
    const KeyCode key = XKeysymToKeycode(dpy, KeySym(letter));
    if (!ctrl || !key) return false;
    // Control goes down first and up last, so the letter falls inside it. Each call stands before
    // "&& ok", so the releases are sent even after an earlier event failed and no key is left
    // held.
    bool ok = XTestFakeKeyEvent(dpy, ctrl, True, CurrentTime);
    ok = XTestFakeKeyEvent(dpy, key, True, CurrentTime) && ok;
    ok = XTestFakeKeyEvent(dpy, key, False, CurrentTime) && ok;
    ok = XTestFakeKeyEvent(dpy, ctrl, False, CurrentTime) && ok;
    // Waits until the server has handled the events, so a connection that broke on the way shows
    // in lost() below.
    XSync(dpy, False);
    return ok && !x->lost();
}

quint32 XTestKeyPoster::heldModifiers() {
    XlibDisplay* x = display();
    if (!x) return 0;
    Window root = 0, child = 0;
    int rx = 0, ry = 0, wx = 0, wy = 0;
    unsigned int mask = 0;
    // False by itself only means that the pointer is on another screen, and the mask is still
    // filled in then. It counts as a failure only together with a lost connection.
    if (!XQueryPointer(x->get(), DefaultRootWindow(x->get()), &root, &child, &rx, &ry, &wx, &wy, &mask) && x->lost())
        return 0;
    return X11Modifiers::fromMask(mask);
}

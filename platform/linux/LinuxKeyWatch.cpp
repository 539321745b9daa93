#include "platform/linux/LinuxKeyWatch.h"

#include "platform/linux/X11Modifiers.h"
#include "platform/linux/XlibDisplay.h"
#include "platform/Log.h"

#include <QCoreApplication>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QSocketNotifier>

#include <X11/XKBlib.h>
#include <X11/Xlib.h>
#include <X11/extensions/XInput2.h>
#include <X11/keysym.h>
// Xlib names clash with Qt's event types.
#undef KeyPress
#undef KeyRelease

std::optional<KeyEvent> ModifierTracker::key(quint32 code, quint32 keysym, bool down) {
    const std::optional<quint32> bit = X11Modifiers::fromKeysym(keysym);
    if (!bit) {
        if (!down) return std::nullopt;
        return KeyEvent{KeyEvent::Type::KeyDown, KeyEvent::Key::Other, modifiers()};
    }
    if (down) {
        if (held_.contains(code)) return std::nullopt;
        held_.insert(code, *bit);
    } else if (!held_.remove(code)) {
        // Released without a press seen (held since before the watch, or sent twice): no change.
        return std::nullopt;
    }
    KeyEvent e{KeyEvent::Type::ModifierChanged, KeyEvent::Key::Other, modifiers()};
    if (keysym == XK_Control_L) e.key = KeyEvent::Key::LeftControl;
    if (keysym == XK_Control_R) e.key = KeyEvent::Key::RightControl;
    return e;
}

bool ModifierTracker::holdsOtherThan(quint32 code) const {
    for (auto it = held_.begin(); it != held_.end(); ++it)
        if (it.key() != code) return true;
    return false;
}

void ModifierTracker::sync(const std::function<bool(quint32 code)>& isDown) {
    held_.removeIf([&](const auto& it) { return !isDown(it.key()); });
}

quint32 ModifierTracker::modifiers() const {
    quint32 m = 0;
    for (const quint32 b : held_) m |= b;
    return m;
}

// The watch's own display: a lost server stops the reading instead of the process.
struct LinuxKeyWatch::X11 {
    XlibDisplay display;
    int opcode = 0;
};

LinuxKeyWatch::LinuxKeyWatch() = default;

LinuxKeyWatch::~LinuxKeyWatch() {
    stop();
    notifier_.reset();
    delete x11_;
}

bool LinuxKeyWatch::start(std::function<void(const KeyEvent&)> handler) {
    stop();
    // What came while stopped is dropped, so the tracker starts from what it sees from now on.
    if (x11_ && !x11_->display.lost()) {
        XSync(x11_->display.get(), False);
        readX11();
    }
    handler_ = std::move(handler);
    tracker_.clear();
    trackerQt_.clear();
    // A connection that still stands is kept across a restart: opening another right away has
    // been seen to fail while the server is busy with new clients.
    if (x11_ && x11_->display.lost()) {
        notifier_.reset();
        delete x11_;
        x11_ = nullptr;
    }
    const bool x11 = x11_ || openX11();
    // Our own windows reach the raw X11 events only when they are X11 windows themselves.
    const bool ownWindowsX11 = QGuiApplication::platformName() == QLatin1String("xcb");
    if (x11 && ownWindowsX11) return true;
    if (!QCoreApplication::instance()) {
        if (!x11) handler_ = nullptr;
        return x11;
    }
    QCoreApplication::instance()->installEventFilter(this);
    filter_ = true;
    return true;
}

void LinuxKeyWatch::stop() {
    // The X11 connection goes on reading, and drops what arrives until a handler is set again.
    handler_ = nullptr;
    if (filter_ && QCoreApplication::instance()) QCoreApplication::instance()->removeEventFilter(this);
    filter_ = false;
}

bool LinuxKeyWatch::openX11() {
    auto x = std::make_unique<X11>();
    if (!x->display) return false;
    Display* dpy = x->display.get();
    int ev = 0, err = 0;
    // From 2.1 on raw events keep coming while another client grabs the keyboard (a switcher,
    // an overlay, a hot key of ours): a modifier released meanwhile is seen released.
    int major = 2, minor = 2;
    if (!XQueryExtension(dpy, "XInputExtension", &x->opcode, &ev, &err) ||
        XIQueryVersion(dpy, &major, &minor) != Success) {
        qCInfo(logPlatform) << "Key watch: the X server has no XInput 2; quick translate sees no double tap";
        return false;
    }
    unsigned char mask[XIMaskLen(XI_LASTEVENT)] = {};
    XISetMask(mask, XI_RawKeyPress);
    XISetMask(mask, XI_RawKeyRelease);
    XISetMask(mask, XI_RawButtonPress);
    XIEventMask m;
    m.deviceid = XIAllMasterDevices;
    m.mask_len = sizeof mask;
    m.mask = mask;
    XISelectEvents(dpy, DefaultRootWindow(dpy), &m, 1);
    XSync(dpy, False);
    if (x->display.lost()) return false;
    x11_ = x.release();
    notifier_ = std::make_unique<QSocketNotifier>(ConnectionNumber(x11_->display.get()), QSocketNotifier::Read);
    connect(notifier_.get(), &QSocketNotifier::activated, this, [this] { readX11(); });
    return true;
}

void LinuxKeyWatch::readX11() {
    if (!x11_) return;
    // A handler may stop or restart the watch: everything is read through the current state.
    while (x11_ && !x11_->display.lost() && XPending(x11_->display.get()) > 0) {
        XEvent ev;
        XNextEvent(x11_->display.get(), &ev);
        if (x11_->display.lost()) break;
        if (ev.type == MappingNotify) {
            XRefreshKeyboardMapping(&ev.xmapping);
            continue;
        }
        if (ev.xcookie.type != GenericEvent || ev.xcookie.extension != x11_->opcode ||
            !XGetEventData(x11_->display.get(), &ev.xcookie))
            continue;
        std::optional<KeyEvent> ke;
        const auto* r = static_cast<const XIRawEvent*>(ev.xcookie.data);
        switch (ev.xcookie.evtype) {
        case XI_RawKeyPress:
        case XI_RawKeyRelease: {
            const KeySym ks = XkbKeycodeToKeysym(x11_->display.get(), KeyCode(r->detail), 0, 0);
            const bool down = ev.xcookie.evtype == XI_RawKeyPress;
            // A server without raw events during grabs hides releases: before a modifier press
            // counts the others as held, the server says which really are.
            if (down && X11Modifiers::fromKeysym(quint32(ks)) && tracker_.holdsOtherThan(quint32(r->detail))) resync();
            ke = tracker_.key(quint32(r->detail), quint32(ks), down);
            break;
        }
        case XI_RawButtonPress: ke = tracker_.button(); break;
        default: break;
        }
        XFreeEventData(x11_->display.get(), &ev.xcookie);
        if (ke && handler_) handler_(*ke);
    }
    if (x11_ && x11_->display.lost()) notifier_->setEnabled(false);
}

void LinuxKeyWatch::resync() {
    char keys[32] = {};
    XQueryKeymap(x11_->display.get(), keys);
    if (x11_->display.lost()) return;
    tracker_.sync([&](quint32 code) { return code < 256 && (keys[code >> 3] >> (code & 7)) & 1; });
}

bool LinuxKeyWatch::eventFilter(QObject* o, QEvent* e) {
    // Key events reach the application once per window in the chain; the window itself is enough.
    if (!o->isWindowType() || !handler_) return false;
    std::optional<KeyEvent> ke;
    if (e->type() == QEvent::KeyPress || e->type() == QEvent::KeyRelease) {
        const auto* k = static_cast<QKeyEvent*>(e);
        quint32 ks = k->nativeVirtualKey();
        if (ks == 0 && k->key() == Qt::Key_Control) ks = XK_Control_L;
        if (ks == 0 && k->key() == Qt::Key_Shift) ks = XK_Shift_L;
        if (ks == 0 && k->key() == Qt::Key_Alt) ks = XK_Alt_L;
        if (ks == 0 && k->key() == Qt::Key_Meta) ks = XK_Super_L;
        const quint32 code = k->nativeScanCode() ? k->nativeScanCode() : ks;
        if (!k->isAutoRepeat() || !X11Modifiers::fromKeysym(ks))
            ke = trackerQt_.key(code, ks, e->type() == QEvent::KeyPress);
    } else if (e->type() == QEvent::MouseButtonPress) {
        ke = trackerQt_.button();
    }
    if (ke) handler_(*ke);
    return false;
}

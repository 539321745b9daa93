/*
 * Asks the X server for the active window on the root window, then reads that window's process id
 * and class. The connection and its two atoms are kept between calls, and a broken connection is
 * replaced at the start of the next one. Where the window itself cannot be told the result is
 * empty; a missing process id or class leaves just that field at its default.
 */
#include "platform/linux/X11ActiveWindow.h"

#include "platform/linux/XcbHelpers.h"

#include <QByteArray>
#include <QList>

#include <cstring>
#include <memory>

struct X11ActiveWindow::Connection {
    xcb_connection_t* c = nullptr;
    xcb_window_t root = 0;
    xcb_atom_t activeWindowAtom = XCB_ATOM_NONE;
    xcb_atom_t pid = XCB_ATOM_NONE;

    ~Connection() {
        if (c) xcb_disconnect(c);
    }
};

X11ActiveWindow::X11ActiveWindow() = default;

X11ActiveWindow::~X11ActiveWindow() {
    delete connection_;
}

std::optional<ActiveWindow> X11ActiveWindow::get() {
    // An xcb connection that has failed never recovers, so it is dropped and opened anew.
    if (connection_ && xcb_connection_has_error(connection_->c)) {
        delete connection_;
        connection_ = nullptr;
    }
    if (!connection_) {
        // Without DISPLAY xcb would try a default display; a session without X11 has none.
        if (qEnvironmentVariableIsEmpty("DISPLAY")) return std::nullopt;
        // Held here until setup is complete, so that an early return disconnects and leaves no
        // half-filled connection_ for the next call.
        auto k = std::make_unique<Connection>();
        int screen = 0;
        k->c = Xcb::connect({}, &screen);
        if (!k->c) return std::nullopt;
        const xcb_setup_t* setup = xcb_get_setup(k->c);
        auto it = xcb_setup_roots_iterator(setup);
        for (int i = 0; i < screen && it.rem; ++i) xcb_screen_next(&it);
        if (!it.rem) return std::nullopt;
        k->root = it.data->root;
        k->activeWindowAtom = Xcb::atom(k->c, "_NET_ACTIVE_WINDOW");
        k->pid = Xcb::atom(k->c, "_NET_WM_PID");
        connection_ = k.release();
    }
    if (connection_->activeWindowAtom == XCB_ATOM_NONE) return std::nullopt;

    const QByteArray w =
        Xcb::property(connection_->c, connection_->root, connection_->activeWindowAtom, XCB_ATOM_WINDOW);
    if (w.size() < 4) return std::nullopt;
    xcb_window_t window = 0;
    std::memcpy(&window, w.constData(), sizeof window);
    // The property can exist and hold 0, which means that no window is active.
    if (window == 0) return std::nullopt;

    ActiveWindow result;
    result.window = window;
    if (connection_->pid != XCB_ATOM_NONE) {
        const QByteArray p = Xcb::property(connection_->c, window, connection_->pid, XCB_ATOM_CARDINAL);
        if (p.size() >= 4) {
            uint32_t v = 0;
            std::memcpy(&v, p.constData(), sizeof v);
            result.pid = static_cast<qint32>(v);
        }
    }
    // WM_CLASS: two NUL-terminated strings, instance then class.
    const QList<QByteArray> classParts =
        Xcb::property(connection_->c, window, XCB_ATOM_WM_CLASS, XCB_ATOM_STRING).split('\0');
    // "a\0b\0" splits into "a", "b" and an empty last part; an absent property gives one empty
    // part, so both names stay empty.
    if (!classParts.isEmpty()) result.wmInstance = QString::fromLocal8Bit(classParts.value(0));
    if (classParts.size() > 1) result.wmClass = QString::fromLocal8Bit(classParts.value(1));
    return result;
}

#include "platform/linux/X11ActiveWindow.h"

#include <QByteArray>
#include <QList>

#include <xcb/xcb.h>

#include <cstdlib>
#include <cstring>
#include <memory>

struct X11ActiveWindow::Ket {
    xcb_connection_t* c = nullptr;
    xcb_window_t goc = 0;
    xcb_atom_t cuaSoHoatDong = XCB_ATOM_NONE;
    xcb_atom_t pid = XCB_ATOM_NONE;

    ~Ket() {
        if (c) xcb_disconnect(c);
    }

    // Errors are taken with the reply: left to xcb they would pile up in an event queue that
    // nothing reads (a window closed between two questions answers BadWindow).
    xcb_atom_t atom(const char* ten) {
        const auto cookie = xcb_intern_atom(c, 0, static_cast<uint16_t>(std::strlen(ten)), ten);
        xcb_generic_error_t* loi = nullptr;
        std::unique_ptr<xcb_intern_atom_reply_t, decltype(&std::free)> r(xcb_intern_atom_reply(c, cookie, &loi), &std::free);
        std::free(loi);
        return r ? r->atom : xcb_atom_t(XCB_ATOM_NONE);
    }

    // The raw value of a window property, empty when absent.
    QByteArray thuocTinh(xcb_window_t w, xcb_atom_t ten, xcb_atom_t kieu) {
        const auto cookie = xcb_get_property(c, 0, w, ten, kieu, 0, 1024);
        xcb_generic_error_t* loi = nullptr;
        std::unique_ptr<xcb_get_property_reply_t, decltype(&std::free)> r(xcb_get_property_reply(c, cookie, &loi), &std::free);
        std::free(loi);
        if (!r) return {};
        const int n = xcb_get_property_value_length(r.get());
        return QByteArray(static_cast<const char*>(xcb_get_property_value(r.get())), n);
    }
};

X11ActiveWindow::X11ActiveWindow() = default;

X11ActiveWindow::~X11ActiveWindow() {
    delete ket_;
}

std::optional<ActiveWindow> X11ActiveWindow::get() {
    if (ket_ && xcb_connection_has_error(ket_->c)) {
        delete ket_;
        ket_ = nullptr;
    }
    if (!ket_) {
        // Without DISPLAY xcb would try a default display; a session without X11 has none.
        if (qEnvironmentVariableIsEmpty("DISPLAY")) return std::nullopt;
        auto k = std::make_unique<Ket>();
        int man = 0;
        k->c = xcb_connect(nullptr, &man);
        if (xcb_connection_has_error(k->c)) return std::nullopt;
        const xcb_setup_t* setup = xcb_get_setup(k->c);
        auto it = xcb_setup_roots_iterator(setup);
        for (int i = 0; i < man && it.rem; ++i) xcb_screen_next(&it);
        if (!it.rem) return std::nullopt;
        k->goc = it.data->root;
        k->cuaSoHoatDong = k->atom("_NET_ACTIVE_WINDOW");
        k->pid = k->atom("_NET_WM_PID");
        ket_ = k.release();
    }
    if (ket_->cuaSoHoatDong == XCB_ATOM_NONE) return std::nullopt;

    const QByteArray w = ket_->thuocTinh(ket_->goc, ket_->cuaSoHoatDong, XCB_ATOM_WINDOW);
    if (w.size() < 4) return std::nullopt;
    xcb_window_t cuaSo = 0;
    std::memcpy(&cuaSo, w.constData(), sizeof cuaSo);
    if (cuaSo == 0) return std::nullopt;

    ActiveWindow kq;
    kq.window = cuaSo;
    if (ket_->pid != XCB_ATOM_NONE) {
        const QByteArray p = ket_->thuocTinh(cuaSo, ket_->pid, XCB_ATOM_CARDINAL);
        if (p.size() >= 4) {
            uint32_t v = 0;
            std::memcpy(&v, p.constData(), sizeof v);
            kq.pid = static_cast<qint32>(v);
        }
    }
    // WM_CLASS: two NUL-terminated strings, instance then class.
    const QList<QByteArray> lop = ket_->thuocTinh(cuaSo, XCB_ATOM_WM_CLASS, XCB_ATOM_STRING).split('\0');
    if (!lop.isEmpty()) kq.wmInstance = QString::fromLocal8Bit(lop.value(0));
    if (lop.size() > 1) kq.wmClass = QString::fromLocal8Bit(lop.value(1));
    return kq;
}

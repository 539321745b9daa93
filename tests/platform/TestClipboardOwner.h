#pragma once
// Another application holding the CLIPBOARD, as a small X client of the test's own on a thread
// of its own: it offers the given formats, sends large ones in pieces, may answer late (a busy
// application, a clipboard bridge to a remote desktop or a virtual machine: one request after
// the other, each `lateMs` after the last) and may never answer for some (a hung application).
#include "XcbTestHelpers.h"

#include <QByteArray>
#include <QList>

#include <poll.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstring>
#include <deque>
#include <thread>

namespace xcbtest {

class TestClipboardOwner {
public:
    struct Format {
        QByteArray target;
        QByteArray data;
        bool hangs = false;
        // How late this format's answer comes; -1: as late as every other answer.
        int lateMs = -1;
        // Offered, but given to nobody.
        bool refuses = false;
    };

    // `lateMs`: how late every answer comes, the list of formats included.
    TestClipboardOwner(const QByteArray& display, QList<Format> formats, int lateMs = 0)
        : formats_(std::move(formats)), lateMs_(lateMs) {
        c_ = Xcb::connect(display);
        if (!c_) return;
        window_ = createWindow(c_);
        clipboard_ = Xcb::atom(c_, "CLIPBOARD");
        targets_ = Xcb::atom(c_, "TARGETS");
        incr_ = Xcb::atom(c_, "INCR");
        for (Format& f : formats_) atoms_.append(Xcb::atom(c_, f.target.constData()));
        xcb_set_selection_owner(c_, window_, clipboard_, XCB_CURRENT_TIME);
        roundTrip(c_);
        thread_ = std::thread([this] { serve(); });
    }
    ~TestClipboardOwner() {
        stop_ = true;
        if (thread_.joinable()) thread_.join();
        if (c_) xcb_disconnect(c_);
    }
    TestClipboardOwner(const TestClipboardOwner&) = delete;
    TestClipboardOwner& operator=(const TestClipboardOwner&) = delete;

    explicit operator bool() const { return c_ != nullptr; }

private:
    // Pieces small enough that a large format has to come in many of them.
    static constexpr int chunk = 256 * 1024;

    using Clock = std::chrono::steady_clock;

    struct Late {
        Clock::time_point due;
        xcb_selection_request_event_t request;
    };

    struct Transfer {
        xcb_window_t requestor = 0;
        xcb_atom_t property = 0, type = 0;
        QByteArray data;
        qsizetype sent = 0;
        bool active = false;
    };

    void notify(const xcb_selection_request_event_t* r, xcb_atom_t property) {
        xcb_selection_notify_event_t n{};
        n.response_type = XCB_SELECTION_NOTIFY;
        n.time = r->time;
        n.requestor = r->requestor;
        n.selection = r->selection;
        n.target = r->target;
        n.property = property;
        xcb_send_event(c_, 0, r->requestor, XCB_EVENT_MASK_NO_EVENT, reinterpret_cast<const char*>(&n));
    }

    void request(const xcb_selection_request_event_t* r) {
        if (r->target == targets_) {
            QList<xcb_atom_t> list{targets_};
            list.append(atoms_);
            xcb_change_property(c_, XCB_PROP_MODE_REPLACE, r->requestor, r->property, XCB_ATOM_ATOM, 32,
                                std::uint32_t(list.size()), list.constData());
            notify(r, r->property);
            return;
        }
        const qsizetype i = atoms_.indexOf(r->target);
        if (i < 0) {
            notify(r, XCB_ATOM_NONE);
            return;
        }
        const Format& f = formats_[i];
        if (f.hangs) return;
        if (f.refuses) {
            notify(r, XCB_ATOM_NONE);
            return;
        }
        if (f.data.size() <= chunk) {
            xcb_change_property(c_, XCB_PROP_MODE_REPLACE, r->requestor, r->property, r->target, 8,
                                std::uint32_t(f.data.size()), f.data.constData());
            notify(r, r->property);
            return;
        }
        const std::uint32_t events = XCB_EVENT_MASK_PROPERTY_CHANGE;
        xcb_change_window_attributes(c_, r->requestor, XCB_CW_EVENT_MASK, &events);
        const std::uint32_t size = std::uint32_t(f.data.size());
        xcb_change_property(c_, XCB_PROP_MODE_REPLACE, r->requestor, r->property, incr_, 32, 1, &size);
        transfer_ = Transfer{r->requestor, r->property, r->target, f.data, 0, true};
        notify(r, r->property);
    }

    // The requestor took the last piece: the next one, or the empty piece that ends it.
    void deleted(const xcb_property_notify_event_t* p) {
        if (!transfer_.active || p->window != transfer_.requestor || p->atom != transfer_.property ||
            p->state != XCB_PROPERTY_DELETE)
            return;
        const qsizetype n = std::min<qsizetype>(chunk, transfer_.data.size() - transfer_.sent);
        xcb_change_property(c_, XCB_PROP_MODE_REPLACE, transfer_.requestor, transfer_.property, transfer_.type, 8,
                            std::uint32_t(n), transfer_.data.constData() + transfer_.sent);
        transfer_.sent += n;
        if (n == 0) transfer_.active = false;
    }

    int lateFor(xcb_atom_t target) const {
        const qsizetype i = atoms_.indexOf(target);
        return i >= 0 && formats_[i].lateMs >= 0 ? formats_[i].lateMs : lateMs_;
    }

    // Answered in turn, each late by its own delay after the answer before it.
    void queue(const xcb_selection_request_event_t* r) {
        const int late = lateFor(r->target);
        if (late == 0 && late_.empty()) {
            request(r);
            return;
        }
        const Clock::time_point from = late_.empty() ? Clock::now() : std::max(Clock::now(), late_.back().due);
        late_.push_back({from + std::chrono::milliseconds(late), *r});
    }

    void answerDue() {
        while (!late_.empty() && late_.front().due <= Clock::now()) {
            request(&late_.front().request);
            late_.pop_front();
        }
    }

    void serve() {
        while (!stop_) {
            answerDue();
            xcb_flush(c_);
            int wait = 20;
            if (!late_.empty())
                wait = int(std::clamp<long long>(
                    std::chrono::ceil<std::chrono::milliseconds>(late_.front().due - Clock::now()).count(), 0, 20));
            pollfd p{xcb_get_file_descriptor(c_), POLLIN, 0};
            ::poll(&p, 1, wait);
            while (xcb_generic_event_t* e = xcb_poll_for_event(c_)) {
                const std::uint8_t type = e->response_type & 0x7f;
                if (type == XCB_SELECTION_REQUEST) queue(reinterpret_cast<xcb_selection_request_event_t*>(e));
                if (type == XCB_PROPERTY_NOTIFY) deleted(reinterpret_cast<xcb_property_notify_event_t*>(e));
                std::free(e);
            }
            if (xcb_connection_has_error(c_)) return;
        }
    }

    QList<Format> formats_;
    int lateMs_ = 0;
    std::deque<Late> late_;
    QList<xcb_atom_t> atoms_;
    xcb_connection_t* c_ = nullptr;
    xcb_window_t window_ = 0;
    xcb_atom_t clipboard_ = 0, targets_ = 0, incr_ = 0;
    Transfer transfer_;
    std::atomic<bool> stop_ = false;
    std::thread thread_;
};

}  // namespace xcbtest

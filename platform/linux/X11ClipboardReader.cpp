#include "platform/linux/X11ClipboardReader.h"

#include "platform/linux/XcbHelpers.h"

#include <QHash>
#include <QSet>

#include <poll.h>

#include <algorithm>
#include <functional>

namespace X11ClipboardReader {

namespace {

using Clock = std::chrono::steady_clock;
using Event = Xcb::Reply<xcb_generic_event_t>;

// Targets that are no data of their own: the protocol's questions, and the text again in older
// encodings that Qt makes afresh from the plain text when it offers it.
const QSet<QByteArray> notData{
    "TARGETS", "MULTIPLE",      "TIMESTAMP", "SAVE_TARGETS", "DELETE",        "INSERT_SELECTION", "INSERT_PROPERTY",
    "TEXT",    "COMPOUND_TEXT", "C_STRING",  "PIXMAP",       "BITMAP",        "DRAWABLE",         "COLORMAP",
    "WINDOW",  "ATOM",          "INTEGER",   "LENGTH",       "text/x-moz-url"};

// Formats worth their place first when the deadline cannot hold them all. A picture comes
// whole in a lossless format: an owner that makes each format when asked gives the uncompressed
// one far sooner (a Qt application: a 4K BMP in 0.2 s, its PNG in seconds).
int rank(const QByteArray& format) {
    if (format == "text/plain") return 0;
    if (format == "text/html") return 1;
    if (format == "image/bmp") return 2;
    if (format == "image/png") return 3;
    return format.startsWith("image/") ? 5 : 4;
}

// What the owner did with one request.
enum class Answer { given, refused, missing };

struct Reader {
    xcb_connection_t* c = nullptr;
    xcb_window_t window = 0;
    xcb_atom_t clipboard = 0, targets = 0, incr = 0, property = 0;
    Clock::time_point deadline;
    qsizetype total = 0;

    ~Reader() {
        if (c) xcb_disconnect(c);
    }

    // The next event that `wanted` takes, or null once the deadline has passed or the server went away.
    Event waitFor(const std::function<bool(const xcb_generic_event_t*)>& wanted) {
        xcb_flush(c);
        for (;;) {
            while (xcb_generic_event_t* e = xcb_poll_for_event(c)) {
                Event ev(e, &std::free);
                if (wanted(ev.get())) return ev;
            }
            if (xcb_connection_has_error(c)) return {nullptr, &std::free};
            // Rounded up: a wait that ended in the last millisecond would let one more format be asked
            // then, and its answer kept though it came after the deadline.
            const auto left = std::chrono::ceil<std::chrono::milliseconds>(deadline - Clock::now()).count();
            if (left <= 0) return {nullptr, &std::free};
            pollfd p{xcb_get_file_descriptor(c), POLLIN, 0};
            ::poll(&p, 1, int(std::min<long long>(left, 1000)));
        }
    }

    // The owner's answer to one conversion: the data is on the property, it refused, or it did
    // not answer in time.
    Answer convert(xcb_atom_t target) {
        xcb_convert_selection(c, window, clipboard, target, property, XCB_CURRENT_TIME);
        const Event e = waitFor([&](const xcb_generic_event_t* ev) {
            if ((ev->response_type & 0x7f) != XCB_SELECTION_NOTIFY) return false;
            const auto* n = reinterpret_cast<const xcb_selection_notify_event_t*>(ev);
            return n->requestor == window && n->selection == clipboard && n->target == target;
        });
        if (!e) return Answer::missing;
        const bool none = reinterpret_cast<const xcb_selection_notify_event_t*>(e.get())->property == XCB_ATOM_NONE;
        return none ? Answer::refused : Answer::given;
    }

    // Takes the property off the window.
    Xcb::Reply<xcb_get_property_reply_t> take() {
        xcb_generic_error_t* error = nullptr;
        Xcb::Reply<xcb_get_property_reply_t> r(
            xcb_get_property_reply(
                c, xcb_get_property(c, 1, window, property, XCB_GET_PROPERTY_TYPE_ANY, 0, 0x1fffffff), &error),
            &std::free);
        std::free(error);
        return r;
    }

    // The data of one target as 8-bit items; absent when it did not come whole, and then
    // `refused` says whether the owner gives it to nobody.
    std::optional<QByteArray> fetch(xcb_atom_t target, bool& refused) {
        const Answer a = convert(target);
        refused = a == Answer::refused;
        if (a != Answer::given) return std::nullopt;
        auto r = take();
        if (!r) return std::nullopt;
        if (r->type != incr) {
            if (r->format != 8) return std::nullopt;
            const int n = xcb_get_property_value_length(r.get());
            if (total + n > sizeCap) return std::nullopt;
            total += n;
            return QByteArray(static_cast<const char*>(xcb_get_property_value(r.get())), n);
        }
        // Large data comes in pieces: each deletion asks for the next, an empty piece ends it.
        QByteArray data;
        for (;;) {
            const Event e = waitFor([&](const xcb_generic_event_t* ev) {
                if ((ev->response_type & 0x7f) != XCB_PROPERTY_NOTIFY) return false;
                const auto* n = reinterpret_cast<const xcb_property_notify_event_t*>(ev);
                return n->window == window && n->atom == property && n->state == XCB_PROPERTY_NEW_VALUE;
            });
            if (!e) return std::nullopt;
            const auto piece = take();
            if (!piece) return std::nullopt;
            const int n = xcb_get_property_value_length(piece.get());
            if (n == 0) break;
            if (piece->format != 8) return std::nullopt;
            if (total + n > sizeCap) return std::nullopt;
            total += n;
            data.append(static_cast<const char*>(xcb_get_property_value(piece.get())), n);
        }
        return data;
    }

    // What the owner offers: a list of atoms, each once.
    QList<xcb_atom_t> offered() {
        QList<xcb_atom_t> atoms;
        if (convert(targets) != Answer::given) return atoms;
        const auto list = take();
        if (!list || list->format != 32) return atoms;
        const auto* values = static_cast<const xcb_atom_t*>(xcb_get_property_value(list.get()));
        const int n = xcb_get_property_value_length(list.get()) / 4;
        for (int i = 0; i < n; ++i)
            if (!atoms.contains(values[i])) atoms.append(values[i]);
        return atoms;
    }
};

// (target, name under which it is kept, its place in the owner's order)
struct Wanted {
    xcb_atom_t target;
    QByteArray format;
    int place;
    bool latin1 = false;
};

// The offered targets worth fetching, by their names, in the order they are fetched: the text
// once, from the best target that carries it, and (unless `textOnly`) every other format.
QList<Wanted> choose(const Reader& r, const QList<xcb_atom_t>& offered, xcb_atom_t utf8, bool textOnly) {
    QList<xcb_get_atom_name_cookie_t> cookies;
    for (const xcb_atom_t a : offered) cookies.append(xcb_get_atom_name(r.c, a));
    QList<Wanted> wanted;
    std::optional<Wanted> text;
    for (int i = 0; i < offered.size(); ++i) {
        Xcb::Reply<xcb_get_atom_name_reply_t> name(xcb_get_atom_name_reply(r.c, cookies[i], nullptr), &std::free);
        if (!name) continue;
        const QByteArray n(xcb_get_atom_name_name(name.get()), xcb_get_atom_name_name_length(name.get()));
        if (notData.contains(n)) continue;
        // The text is kept once, as UTF-8, from the best target that carries it.
        if (n == "UTF8_STRING" || n == "text/plain" || n == "STRING") {
            if (!text || offered[i] == utf8 || (n == "text/plain" && text->target != utf8))
                text = Wanted{offered[i], "text/plain", text ? std::min(text->place, i) : i, n == "STRING"};
            continue;
        }
        if (!textOnly) wanted.append({offered[i], n, i});
    }
    if (text) wanted.append(*text);
    std::stable_sort(wanted.begin(), wanted.end(),
                     [](const Wanted& a, const Wanted& b) { return rank(a.format) < rank(b.format); });
    return wanted;
}

}  // namespace

Pasteboard::Contents read(const QByteArray& display, Clock::time_point deadline, bool textOnly) {
    Reader r;
    r.deadline = deadline;
    int screenNumber = 0;
    r.c = Xcb::connect(display, &screenNumber);
    if (!r.c) return {{}, false};
    xcb_screen_iterator_t it = xcb_setup_roots_iterator(xcb_get_setup(r.c));
    for (int i = 0; i < screenNumber && it.rem; ++i) xcb_screen_next(&it);
    r.clipboard = Xcb::atom(r.c, "CLIPBOARD");
    r.targets = Xcb::atom(r.c, "TARGETS");
    r.incr = Xcb::atom(r.c, "INCR");
    r.property = Xcb::atom(r.c, "QUORVEL_CLIPBOARD");
    const xcb_atom_t utf8 = Xcb::atom(r.c, "UTF8_STRING");

    Xcb::Reply<xcb_get_selection_owner_reply_t> owner(
        xcb_get_selection_owner_reply(r.c, xcb_get_selection_owner(r.c, r.clipboard), nullptr), &std::free);
    if (!owner) return {{}, false};
    if (owner->owner == XCB_WINDOW_NONE) return {};

    r.window = xcb_generate_id(r.c);
    const std::uint32_t events = XCB_EVENT_MASK_PROPERTY_CHANGE;
    xcb_create_window(r.c, XCB_COPY_FROM_PARENT, r.window, it.data->root, 0, 0, 1, 1, 0, XCB_WINDOW_CLASS_INPUT_ONLY,
                      XCB_COPY_FROM_PARENT, XCB_CW_EVENT_MASK, &events);

    const QList<xcb_atom_t> offered = r.offered();
    // An owner that does not say what it holds: nothing can be told whole.
    if (offered.isEmpty()) return {{}, false};
    const QList<Wanted> wanted = choose(r, offered, utf8, textOnly);

    QList<std::pair<int, QPair<QString, QByteArray>>> got;
    Pasteboard::Contents result;
    for (const Wanted& w : std::as_const(wanted)) {
        if (Clock::now() >= deadline) {
            result.complete = false;
            break;
        }
        bool refused = false;
        std::optional<QByteArray> data = r.fetch(w.target, refused);
        if (!data && !refused) result.complete = false;
        // Nothing to give back where nothing came.
        if (!data || data->isEmpty()) continue;
        // The plain string is Latin-1; everything kept as text is UTF-8.
        if (w.latin1) data = QString::fromLatin1(*data).toUtf8();
        got.append({w.place, {QString::fromLatin1(w.format), *data}});
    }
    std::stable_sort(got.begin(), got.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
    for (auto& [place, format] : got) result.formats.append(std::move(format));
    return result;
}

}  // namespace X11ClipboardReader

/*
 * Holds one key combination on an X connection of its own and calls back when it is pressed. The
 * constructor connects; grab finds the key codes, grabs them on the root window and starts a
 * notifier on the connection's socket. From then on read drains the events, queues the callback
 * for new presses and grabs again when the keyboard map changes. These steps share one State,
 * whose key codes and masks must match what is grabbed, since read judges events by them.
 */
#include "platform/linux/X11GlobalHotKey.h"

#include "platform/linux/X11Modifiers.h"
#include "platform/linux/XcbHelpers.h"
#include "platform/Log.h"

#include <QList>
#include <QObject>
#include <QSocketNotifier>
#include <xcb/xcb_keysyms.h>

#include <cstdlib>

namespace {

constexpr std::uint32_t keysymNumLock = 0xff7f;

}  // namespace

struct X11GlobalHotKey::State {
    xcb_connection_t* c = nullptr;
    xcb_window_t root = 0;
    std::uint32_t keysym = 0;
    QList<xcb_keycode_t> keycodes;
    std::uint16_t mask = 0;
    std::uint16_t lockMasks = XCB_MOD_MASK_LOCK;
    // (keycode, modifiers) pairs actually grabbed, to release exactly those.
    QList<QPair<xcb_keycode_t, std::uint16_t>> grabbed;
    std::unique_ptr<QSocketNotifier> notifier;
    // Owns the queued calls, so none runs once the grab is gone.
    QObject context;
    std::function<void()> pressed;
    // A held key repeats as presses without releases (detectable auto-repeat) or as a release
    // and a press with the same time stamp; neither is a new press.
    bool held = false;
    xcb_timestamp_t lastRelease = 0;

    ~State() {
        // The notifier goes first, since it watches the socket that the disconnect closes.
        notifier.reset();
        if (!c) return;
        for (const auto& [code, mods] : grabbed) xcb_ungrab_key(c, code, root, mods);
        xcb_flush(c);
        xcb_disconnect(c);
    }

    // Finds which modifier bit Num Lock sits on, or 0 when it has none. The map is 8 rows of
    // perMod key codes: with 4 in a row, a match at index 17 is in row 4, which gives 1 << 4 = 16.
    std::uint16_t numLockMask() {
        auto* reply = xcb_get_modifier_mapping_reply(c, xcb_get_modifier_mapping(c), nullptr);
        if (!reply) return 0;
        std::uint16_t result = 0;
        xcb_key_symbols_t* syms = xcb_key_symbols_alloc(c);
        xcb_keycode_t* numCodes = syms ? xcb_key_symbols_get_keycode(syms, keysymNumLock) : nullptr;
        const xcb_keycode_t* map = xcb_get_modifier_mapping_keycodes(reply);
        const int perMod = reply->keycodes_per_modifier;
        for (int mod = 0; mod < 8 && numCodes; ++mod)
            for (int i = 0; i < perMod; ++i)
                for (const xcb_keycode_t* k = numCodes; *k != XCB_NO_SYMBOL; ++k)
                    if (map[mod * perMod + i] != 0 && map[mod * perMod + i] == *k) result = std::uint16_t(1u << mod);
        std::free(numCodes);
        if (syms) xcb_key_symbols_free(syms);
        std::free(reply);
        return result;
    }

    // Grabs the combination on every key that now gives the keysym, with every mix of the lock
    // keys; all or nothing.
    bool grabAll() {
        xcb_key_symbols_t* syms = xcb_key_symbols_alloc(c);
        if (!syms) return false;
        if (xcb_keycode_t* codes = xcb_key_symbols_get_keycode(syms, keysym)) {
            for (const xcb_keycode_t* code = codes; *code != XCB_NO_SYMBOL; ++code)
                if (!keycodes.contains(*code)) keycodes.append(*code);
            std::free(codes);
        }
        xcb_key_symbols_free(syms);
        if (keycodes.isEmpty()) {
            qCInfo(logPlatform) << "X11 hot key: no key gives keysym" << Qt::hex << keysym;
            return false;
        }

        const std::uint16_t numLock = numLockMask();
        lockMasks = XCB_MOD_MASK_LOCK | numLock;
        // X matches a grab's modifiers exactly, so each lock state needs a grab of its own. With
        // mask 4 and Num Lock on 16, the grabs are for 4, 6, 20 and 22.
        const QList<std::uint16_t> extras =
            numLock ? QList<std::uint16_t>{0, XCB_MOD_MASK_LOCK, numLock, std::uint16_t(XCB_MOD_MASK_LOCK | numLock)}
                    : QList<std::uint16_t>{0, XCB_MOD_MASK_LOCK};
        for (xcb_keycode_t code : std::as_const(keycodes)) {
            for (std::uint16_t extra : extras) {
                const std::uint16_t mods = mask | extra;
                // The checked form waits for the server's answer, so a refusal is known before the
                // pair is recorded as grabbed.
                xcb_generic_error_t* err = xcb_request_check(
                    c, xcb_grab_key_checked(c, 0, root, mods, code, XCB_GRAB_MODE_ASYNC, XCB_GRAB_MODE_ASYNC));
                if (err) {
                    // Usually another program holds the combination already.
                    qCInfo(logPlatform) << "X11 hot key: grabbing key code" << int(code) << "with modifiers"
                                        << int(mods) << "refused, error" << int(err->error_code);
                    std::free(err);
                    ungrabAll();
                    return false;
                }
                grabbed.append({code, mods});
            }
        }
        xcb_flush(c);
        return true;
    }

    void ungrabAll() {
        for (const auto& [code, mods] : std::as_const(grabbed)) xcb_ungrab_key(c, code, root, mods);
        xcb_flush(c);
        grabbed.clear();
        // grabAll appends to this list, so it must start empty or keys of the old layout would be
        // grabbed again.
        keycodes.clear();
        // Once the key codes are forgotten, the release of a key still down would not be
        // recognised and could not clear this.
        held = false;
    }

    void read() {
        // Grabbing again waits for replies, and events that come meanwhile are read here too.
        for (;;) {
            bool remapped = false;
            while (xcb_generic_event_t* e = xcb_poll_for_event(c)) {
                const std::uint8_t type = e->response_type & 0x7f;
                if (type == XCB_KEY_PRESS || type == XCB_KEY_RELEASE) {
                    const auto* k = reinterpret_cast<const xcb_key_press_event_t*>(e);
                    // Lock bits and the pointer button bits above 0xff are ignored: state 22 with
                    // lock masks 18 leaves 4, which equals a mask of 4.
                    const bool ours = keycodes.contains(k->detail) && (k->state & ~lockMasks & 0xff) == mask;
                    // The modifiers are not compared for a release, since the user may let go of
                    // them before the key.
                    if (type == XCB_KEY_RELEASE && keycodes.contains(k->detail)) {
                        held = false;
                        lastRelease = k->time;
                    } else if (type == XCB_KEY_PRESS && ours) {
                        const bool repeat = held || (lastRelease != 0 && k->time == lastRelease);
                        held = true;
                        // Queued, so the callback runs from the event loop and not in the middle
                        // of this loop over State.
                        if (!repeat) QMetaObject::invokeMethod(&context, pressed, Qt::QueuedConnection);
                    }
                } else if (type == XCB_MAPPING_NOTIFY) {
                    const auto* m = reinterpret_cast<const xcb_mapping_notify_event_t*>(e);
                    // A new order of the pointer buttons moves no key, so it needs no new grab.
                    remapped = remapped || m->request != XCB_MAPPING_POINTER;
                }
                std::free(e);
            }
            if (!remapped) return;
            // Another layout puts the keysym on another key (and Num Lock may move): the grab
            // follows it, once for a whole burst of changes.
            ungrabAll();
            // If this fails nothing stays grabbed, but the notifier remains and the next keyboard
            // change tries again.
            grabAll();
        }
    }
};

X11GlobalHotKey::X11GlobalHotKey(QByteArray display) : state_(std::make_unique<State>()) {
    state_->c = Xcb::connect(display);
    if (state_->c) state_->root = xcb_setup_roots_iterator(xcb_get_setup(state_->c)).data->root;
}

X11GlobalHotKey::~X11GlobalHotKey() = default;

bool X11GlobalHotKey::grab(Combination combination, std::function<void()> pressed) {
    State& k = *state_;
    // The notifier exists only after a successful grab, so a second combination is refused while a
    // failed attempt may be repeated.
    if (!k.c || k.notifier) return false;
    k.keysym = combination.keysym;
    k.mask = X11Modifiers::toMask(combination.modifiers);
    if (!k.grabAll()) return false;
    // Must be set before the first read, which may already queue it.
    k.pressed = std::move(pressed);
    k.notifier = std::make_unique<QSocketNotifier>(xcb_get_file_descriptor(k.c), QSocketNotifier::Read);
    QObject::connect(k.notifier.get(), &QSocketNotifier::activated, &k.context, [&k] { k.read(); });
    // Replies awaited while grabbing can pull events into xcb's own queue, where the socket no
    // longer signals them; without this read they would wait for the next traffic.
    k.read();
    return true;
}

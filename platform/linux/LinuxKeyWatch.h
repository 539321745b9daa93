#pragma once
// Key watching on Linux. On X11: XInput2 raw events from the root window, which carry every key
// and button of every window (ours included) without grabbing anything, also while another
// client holds a keyboard grab. Without X11 (a native
// Wayland session, the offscreen platform): only the program's own windows, through Qt.
#include "platform/KeyWatch.h"

#include <QHash>
#include <QObject>

#include <functional>
#include <memory>

class QSocketNotifier;

// Turns presses and releases into key events: tracks which modifier keys are down.
class ModifierTracker {
public:
    // `code` tells keys apart, `keysym` says what the key is. Nothing for a key release or a
    // modifier that is already down (auto-repeat).
    std::optional<KeyEvent> key(quint32 code, quint32 keysym, bool down);
    KeyEvent button() const { return {KeyEvent::Type::ButtonDown, KeyEvent::Key::Other, modifiers()}; }
    quint32 modifiers() const;
    void clear() { held_.clear(); }
    // Whether a modifier key other than `code` is held, as far as the events told.
    bool holdsOtherThan(quint32 code) const;
    // Forgets the keys that `isDown` says are up: a release that never reached us.
    void sync(const std::function<bool(quint32 code)>& isDown);

private:
    QHash<quint32, quint32> held_;  // code -> modifier bit (0 for Caps Lock and the like)
};

class LinuxKeyWatch : public QObject, public KeyWatch {
    Q_OBJECT
public:
    LinuxKeyWatch();
    ~LinuxKeyWatch() override;

    bool start(std::function<void(const KeyEvent&)> handler) override;
    void stop() override;
    bool running() const override { return bool(handler_); }
    // Whether the raw X11 events are being read (rather than only our windows'). The X11
    // connection is kept from the first start until the watch is destroyed.
    bool x11() const { return x11_ != nullptr; }

protected:
    bool eventFilter(QObject* o, QEvent* e) override;

private:
    struct X11;
    bool openX11();
    void readX11();
    // Takes the modifier state from the server's key state.
    void resync();

    std::function<void(const KeyEvent&)> handler_;
    ModifierTracker tracker_;    // raw X11 keys
    ModifierTracker trackerQt_;  // our own windows' keys
    X11* x11_ = nullptr;
    std::unique_ptr<QSocketNotifier> notifier_;
    bool filter_ = false;
};

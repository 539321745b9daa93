#pragma once
// Every key press, modifier change and (for Control-clicks) mouse-button press the user makes,
// whichever window has the focus. Nothing is grabbed: every event still reaches its window.
#include "platform/KeyModifier.h"

#include <functional>

struct KeyEvent {
    enum class Type { KeyDown, ModifierChanged, ButtonDown };
    // Which key changed, for ModifierChanged; Other for every modifier but the two Controls.
    enum class Key { Other, LeftControl, RightControl };
    Type type = Type::KeyDown;
    Key key = Key::Other;
    quint32 modifiers = 0;  // KeyModifier bits held once the event has taken effect
    bool operator==(const KeyEvent&) const = default;
};

class KeyWatch {
public:
    virtual ~KeyWatch() = default;
    // Starts handing events to `handler` on the main thread, in the order they happened.
    // False when the system offers no way to watch; a watch already running is restarted.
    virtual bool start(std::function<void(const KeyEvent&)> handler) = 0;
    virtual void stop() = 0;
    virtual bool running() const = 0;
};

#pragma once
// The hot key on X11: a passive grab of the combination on the root window, repeated with every
// mix of Caps Lock and Num Lock so that neither stops it, read on a connection of its own. A new
// keyboard mapping (another layout) moves the grab to wherever the key now is.
#include "platform/GlobalHotKey.h"

#include <QByteArray>

#include <memory>

class X11GlobalHotKey : public GlobalHotKey {
public:
    // The display to use; empty means $DISPLAY.
    explicit X11GlobalHotKey(QByteArray display = {});
    ~X11GlobalHotKey() override;
    X11GlobalHotKey(const X11GlobalHotKey&) = delete;
    X11GlobalHotKey& operator=(const X11GlobalHotKey&) = delete;

    bool grab(Combination combination, std::function<void()> pressed) override;

private:
    struct State;
    std::unique_ptr<State> state_;
};

#pragma once
// Copy and paste shortcuts posted through the XTest extension with the key codes of the current
// keymap; the modifier keys held now from the X server. Nothing without X11.
#include "platform/KeyPoster.h"

class XTestKeyPoster : public KeyPoster {
public:
    XTestKeyPoster();
    ~XTestKeyPoster() override;
    XTestKeyPoster(const XTestKeyPoster&) = delete;
    XTestKeyPoster& operator=(const XTestKeyPoster&) = delete;

    bool postControlChord(char letter) override;
    quint32 heldModifiers() override;

private:
    struct X11;
    X11* mo();
    X11* x11_ = nullptr;
};

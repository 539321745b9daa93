#pragma once
// Copy and paste shortcuts posted through the XTest extension with the key codes of the current
// keymap; the modifier keys held now from the X server. Nothing without X11.
#include "platform/KeyPoster.h"
#include "platform/linux/XlibDisplay.h"

#include <memory>

class XTestKeyPoster : public KeyPoster {
public:
    XTestKeyPoster();
    ~XTestKeyPoster() override;
    XTestKeyPoster(const XTestKeyPoster&) = delete;
    XTestKeyPoster& operator=(const XTestKeyPoster&) = delete;

    bool postControlChord(char letter) override;
    quint32 heldModifiers() override;

private:
    // Opened on first use and again after the server went away; null without X11 or XTest.
    XlibDisplay* display();
    std::unique_ptr<XlibDisplay> display_;
};

#pragma once
// Key strokes posted as if typed, for the copy and paste shortcuts, and the modifier keys held now.
#include "platform/KeyModifier.h"

class KeyPoster {
public:
    virtual ~KeyPoster() = default;
    // Posts Control plus the key of this Latin letter ('c', 'v') to the focused window; false
    // when nothing could be posted.
    virtual bool postControlChord(char letter) = 0;
    // KeyModifier bits held down at this moment.
    virtual quint32 heldModifiers() = 0;
};

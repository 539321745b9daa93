#pragma once
// Posted key strokes recorded, the application's answer to them played by `onPost`.
#include "platform/KeyPoster.h"

#include <QList>

#include <functional>

class FakeKeyPoster : public KeyPoster {
public:
    QList<char> posted;
    bool works = true;
    quint32 held = 0;
    // Called for each stroke that was posted.
    std::function<void(char)> onPost;

    bool postControlChord(char letter) override {
        if (!works) return false;
        posted.append(letter);
        if (onPost) onPost(letter);
        return true;
    }
    quint32 heldModifiers() override { return held; }
};

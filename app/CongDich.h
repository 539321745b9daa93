#pragma once
// The hub's view of quick translate.
#include <QString>

#include <functional>

class CongDich {
public:
    virtual ~CongDich() = default;
    virtual bool bat() const = 0;
    // Turns the switch; a change runs the save hook.
    virtual void datBat(bool bat) = 0;
    virtual QString dichSang() const = 0;
    virtual bool coQuyen() const = 0;
    // Run after every change of the switch and of the target language.
    virtual void datLuu(std::function<void()> luu) = 0;
    // Asked before acting; true while a game runs.
    virtual void datDangChoiGame(std::function<bool()> hoi) = 0;
    // Tests the accessibility permission again and re-arms the key watch when it was just granted.
    virtual void kiemQuyen() = 0;
};

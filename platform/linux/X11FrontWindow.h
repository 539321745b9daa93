#pragma once
// The front window on X11 (the active-window layer), with terminals known by their WM_CLASS.
#include "platform/FrontWindow.h"
#include "platform/linux/X11ActiveWindow.h"

class X11FrontWindow : public FrontWindow {
public:
    std::optional<FrontWindowInfo> current() override;
    // Whether a window of this WM_CLASS (either part, any case) is a terminal.
    static bool isTerminal(const QString& instance, const QString& wmClass);

private:
    X11ActiveWindow x11_;
};

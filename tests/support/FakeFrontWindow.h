#pragma once
// The window in front, as the test sets it.
#include "platform/FrontWindow.h"

class FakeFrontWindow : public FrontWindow {
public:
    std::optional<FrontWindowInfo> front;
    std::optional<FrontWindowInfo> current() override { return front; }
};

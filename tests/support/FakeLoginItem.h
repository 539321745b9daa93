#pragma once
// A login item whose registration can be refused or left awaiting approval.
#include "platform/LoginItem.h"

class FakeLoginItem : public LoginItem {
public:
    bool dangBat = false;
    bool tuChoi = false;   // registration fails
    bool choDuyet = false; // registration succeeds but stays off until approved

    bool setEnabled(bool on) override {
        if (on && tuChoi) return false;
        dangBat = on && !choDuyet;
        return true;
    }
    bool enabled() override { return dangBat; }
};

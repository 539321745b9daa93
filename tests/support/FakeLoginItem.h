#pragma once
// A login item whose registration can be left awaiting approval.
#include "platform/LoginItem.h"

class FakeLoginItem : public LoginItem {
public:
    bool dangBat = false;
    bool choDuyet = false; // registration succeeds but stays off until approved

    bool setEnabled(bool on) override {
        dangBat = on && !choDuyet;
        return true;
    }
    bool enabled() override { return dangBat; }
};

#pragma once
// A login item whose registration can be left awaiting approval.
#include "platform/LoginItem.h"

class FakeLoginItem : public LoginItem {
public:
    bool isOn = false;
    bool awaitingApproval = false;  // registration succeeds but stays off until approved

    bool setEnabled(bool on) override {
        isOn = on && !awaitingApproval;
        return true;
    }
    bool enabled() override { return isOn; }
};

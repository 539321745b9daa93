#pragma once
// A signature check with a fixed verdict that remembers whether it was asked.
#include "platform/CodeSignature.h"

#include <atomic>

class FakeCodeSignature : public CodeSignature {
public:
    explicit FakeCodeSignature(bool valid) : valid_(valid) {}
    bool verify(const QString&) const override {
        ++calls;
        return valid_;
    }
    mutable std::atomic<int> calls{0};

private:
    bool valid_;
};

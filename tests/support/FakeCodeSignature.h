#pragma once
// A signature check with a fixed verdict that remembers whether it was asked.
#include "platform/CodeSignature.h"

#include <atomic>

class FakeCodeSignature : public CodeSignature {
public:
    explicit FakeCodeSignature(bool hopLe) : m_hopLe(hopLe) {}
    bool verify(const QString&) const override {
        ++hoi;
        return m_hopLe;
    }
    mutable std::atomic<int> hoi{0};

private:
    bool m_hopLe;
};

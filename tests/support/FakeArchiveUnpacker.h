#pragma once
// An unpacker that refuses every archive and remembers whether it was asked.
#include "platform/ArchiveUnpacker.h"

#include <atomic>

class FakeArchiveUnpacker : public ArchiveUnpacker {
public:
    bool unpack(const QString&, const QString&, QString* error) const override {
        ++hoi;
        if (error) *error = QStringLiteral("refused");
        return false;
    }
    mutable std::atomic<int> hoi{0};
};

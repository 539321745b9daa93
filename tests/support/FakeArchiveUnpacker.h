#pragma once
// An unpacker that refuses every archive, optionally after a while, and remembers being asked.
#include "platform/ArchiveUnpacker.h"

#include <QThread>

#include <atomic>

class FakeArchiveUnpacker : public ArchiveUnpacker {
public:
    bool unpack(const QString&, const QString&, QString* error) const override {
        ++hoi;
        if (choMs > 0) QThread::msleep(choMs);
        if (error) *error = QStringLiteral("refused");
        return false;
    }
    mutable std::atomic<int> hoi{0};
    int choMs = 0;
};

#pragma once
// An unpacker that refuses every archive, optionally after a while, and remembers being asked.
#include "platform/ArchiveUnpacker.h"

#include <QThread>

#include <atomic>

class FakeArchiveUnpacker : public ArchiveUnpacker {
public:
    bool unpack(const QString&, const QString&, qint64, QString* error) const override {
        ++calls;
        if (delayMs > 0) QThread::msleep(delayMs);
        if (error) *error = QStringLiteral("refused");
        return false;
    }
    mutable std::atomic<int> calls{0};
    int delayMs = 0;
};

#pragma once
// The machine's hardware as a short list of items. Blocking: run it on a worker thread.
#include "measure/MonCauHinh.h"
#include "platform/HardwareReport.h"

#include <QList>

namespace PhanCung {

struct KetQua {
    bool laptop = false;
    QList<MonCauHinh> mon;
    bool operator==(const KetQua&) const = default;
};

// Never fails: missing information leaves items out or fields empty. Keeps no state, so it may
// run on any thread as long as `bao` may.
KetQua doc(HardwareReport& bao);

}  // namespace PhanCung

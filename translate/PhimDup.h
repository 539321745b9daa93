#pragma once
// The double tap of Control: two short presses of Control alone, close together, with nothing
// else pressed in between.
#include "platform/KeyModifier.h"
#include "platform/KeyWatch.h"

#include <QtGlobal>

#include <optional>

class PhimDup {
public:
    static constexpr qint64 giuaHaiLanMs = 450;
    static constexpr qint64 giuCtrlToiDaMs = 400;

    // One key event as it happens at `t` (a monotonic clock in milliseconds; only intervals are
    // compared). True when it ends a double tap.
    bool nhan(const KeyEvent& e, qint64 t);

private:
    bool ctrlXuong_ = false;
    bool ctrlMotMinh_ = false;
    qint64 ctrlXuongLuc_ = 0;
    // The release that ended a first tap; none while no first tap waits.
    std::optional<qint64> nhaMotMinhLuc_;
};

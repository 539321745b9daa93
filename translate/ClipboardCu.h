#pragma once
// The clipboard as it was before a run put its own text there, written back at the end only
// while the clipboard still holds what the run left on it.
#include "platform/Pasteboard.h"

#include <memory>
#include <optional>

class ClipboardCu {
public:
    // Every format of the current content.
    static std::unique_ptr<ClipboardCu> luu(Pasteboard& banTam);

    // The clipboard now holds what the run left there (its own text, or the copy it asked for).
    void ghiNhan();
    // Nobody but the run has written since the snapshot.
    bool conCuaChay();
    // Writes the saved content back, once, unless nothing changed since the snapshot or someone
    // else has written since the run's last change. True when it wrote.
    bool khoiPhuc();

private:
    explicit ClipboardCu(Pasteboard& banTam) : banTam_(banTam) {}

    Pasteboard& banTam_;
    Pasteboard::Formats muc_;
    qint64 demLuc_ = 0;
    std::optional<qint64> demCuaChay_;
    bool daKhoiPhuc_ = false;
};

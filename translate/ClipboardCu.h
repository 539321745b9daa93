#pragma once
// The clipboard as it was before a run put its own text there or asked for a copy, written back
// at the end while the clipboard still holds what the run left on it. A snapshot that could not
// be taken whole is never written back: the run must then leave the clipboard alone.
#include "platform/Pasteboard.h"

#include <QCoro/QCoroTask>

#include <memory>
#include <optional>

class ClipboardCu {
public:
    // One deadline for the whole snapshot: an owner that never answers costs no more.
    static constexpr int hanMs = 1500;

    // Every format the owner gives within the deadline, read without holding up the main thread.
    static QCoro::Task<std::unique_ptr<ClipboardCu>> luu(std::shared_ptr<Pasteboard> banTam);

    // Every format came within the deadline: the clipboard may be written over, since it can
    // be put back as it was.
    bool du() const { return du_; }

    // The clipboard now holds what the run left there (its own text, or the copy it asked for).
    void ghiNhan();
    // Nobody but the run has written since the snapshot.
    bool conCuaChay();
    // Nothing has changed since the snapshot.
    bool chuaDoi();
    // Writes the saved content back, once, when the clipboard holds what the run left there.
    // Nothing is written while nothing changed, nor over a copy someone made after the run's last
    // change, nor from a snapshot that is not whole. True when it wrote.
    bool khoiPhuc();

private:
    explicit ClipboardCu(std::shared_ptr<Pasteboard> banTam) : banTam_(std::move(banTam)) {}

    std::shared_ptr<Pasteboard> banTam_;
    Pasteboard::Formats muc_;
    bool du_ = false;
    qint64 demLuc_ = 0;
    std::optional<qint64> demCuaChay_;
    bool daKhoiPhuc_ = false;
};

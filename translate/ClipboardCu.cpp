#include "translate/ClipboardCu.h"

std::unique_ptr<ClipboardCu> ClipboardCu::luu(Pasteboard& banTam) {
    std::unique_ptr<ClipboardCu> c(new ClipboardCu(banTam));
    c->demLuc_ = banTam.changeCount();
    c->muc_ = banTam.formats();
    return c;
}

void ClipboardCu::ghiNhan() {
    demCuaChay_ = banTam_.changeCount();
}

bool ClipboardCu::khoiPhuc() {
    if (daKhoiPhuc_) return false;
    daKhoiPhuc_ = true;
    const qint64 bayGio = banTam_.changeCount();
    // Nothing of ours is on it, or the user copied something after us: leave it be.
    if (bayGio == demLuc_ || !demCuaChay_ || bayGio != *demCuaChay_) return false;
    banTam_.setFormats(muc_);
    return true;
}

bool ClipboardCu::conCuaChay() {
    return banTam_.changeCount() == demCuaChay_.value_or(demLuc_);
}

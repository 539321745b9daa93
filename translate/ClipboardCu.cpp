#include "translate/ClipboardCu.h"

#include "translate/NhatKy.h"

QCoro::Task<std::unique_ptr<ClipboardCu>> ClipboardCu::luu(std::shared_ptr<Pasteboard> banTam) {
    std::unique_ptr<ClipboardCu> c(new ClipboardCu(banTam));
    c->demLuc_ = banTam->changeCount();
    Pasteboard::Contents doc = co_await banTam->readFormats(std::chrono::milliseconds(hanMs));
    c->muc_ = std::move(doc.formats);
    // Changed while it was read: what came may be half the old content and half the new.
    c->du_ = doc.complete && banTam->changeCount() == c->demLuc_;
    co_return c;
}

void ClipboardCu::ghiNhan() {
    demCuaChay_ = banTam_->changeCount();
}

bool ClipboardCu::chuaDoi() {
    return banTam_->changeCount() == demLuc_;
}

bool ClipboardCu::khoiPhuc() {
    if (daKhoiPhuc_ || !du_ || chuaDoi()) return false;
    daKhoiPhuc_ = true;
    // The user copied something after the run's last change: that copy stays.
    if (!demCuaChay_ || banTam_->changeCount() != *demCuaChay_) {
        qCDebug(nhatKyTranslate) << "Clipboard: not restored, the user copied something since";
        return false;
    }
    banTam_->setFormats(muc_);
    return true;
}

bool ClipboardCu::conCuaChay() {
    return banTam_->changeCount() == demCuaChay_.value_or(demLuc_);
}

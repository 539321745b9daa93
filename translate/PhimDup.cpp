#include "translate/PhimDup.h"

bool PhimDup::nhan(const KeyEvent& e, qint64 t) {
    // Anything else pressed: neither the press under way nor a waiting first tap counts.
    const auto huy = [this] {
        ctrlMotMinh_ = false;
        nhaMotMinhLuc_.reset();
    };
    switch (e.type) {
    case KeyEvent::Type::KeyDown: huy(); return false;
    case KeyEvent::Type::ButtonDown:
        // A Control-click is no tap.
        if (ctrlXuong_) huy();
        return false;
    case KeyEvent::Type::ModifierChanged: break;
    }
    if (e.key == KeyEvent::Key::Other) {
        huy();
        return false;
    }
    if (e.modifiers & KeyModifier::Control) {
        // The second Control key pressed while one is held changes nothing.
        if (ctrlXuong_) return false;
        ctrlXuong_ = true;
        ctrlMotMinh_ = !(e.modifiers & (KeyModifier::Shift | KeyModifier::Alt | KeyModifier::Super));
        ctrlXuongLuc_ = t;
        return false;
    }
    ctrlXuong_ = false;
    if (!ctrlMotMinh_ || t - ctrlXuongLuc_ > giuCtrlToiDaMs) {
        nhaMotMinhLuc_.reset();
        return false;
    }
    if (!nhaMotMinhLuc_ || t - *nhaMotMinhLuc_ > giuaHaiLanMs) {
        nhaMotMinhLuc_ = t;
        return false;
    }
    nhaMotMinhLuc_.reset();
    return true;
}

// The hub's assistant panel: the toggle and the reading it hands the assistant.
#include "app/Khay.h"

#include "app/CongVessa.h"
#include "core/SoDo.h"
#include "measure/Game.h"
#include "service/TaiKhoan.h"

#include <QJsonObject>
#include <QPointer>

// Toggles a panel that is built on first use and then kept, and makes the reading that panel asks
// for through its callback. The callbacks hold the hub weakly and give nothing once it is gone.
void Khay::moVessa() {
    const auto bayGio = pt_.dongHo();
    // One key press can arrive twice; it must toggle once.
    if (moVessaLuc_ && bayGio - *moVessaLuc_ <= std::chrono::milliseconds(400)) return;
    // Ignored calls do not move this time: calls at 0, 300 and 500 ms toggle at 0 and 500.
    moVessaLuc_ = bayGio;
    if (vessa_) {
        if (vessa_->dangHien())
            vessa_->dong();
        else
            vessa_->mo();
        return;
    }
    if (!pt_.vessa) return;
    const QPointer<Khay> self(this);
    vessa_ = pt_.vessa(
        *taiKhoan_, [self]() -> std::optional<QJsonObject> { return conSong(self) ? self->pcJson() : std::nullopt; },
        [self] {
            if (conSong(self) && self->moTaiKhoan) self->moTaiKhoan();
        });
    if (vessa_) vessa_->mo();
}

std::optional<QJsonObject> Khay::pcJson() const {
    if (!soDo_) return std::nullopt;
    QJsonObject o = soDo_->json();
    o.remove(QStringLiteral("luc"));
    // Null keeps the key present though no frame rate is known here.
    o.insert(QStringLiteral("fps"), QJsonValue::Null);
    const auto& phien = game_->dangChoi();
    o.insert(QStringLiteral("game"), phien ? QJsonValue(phien->ten) : QJsonValue(QJsonValue::Null));
    return o;
}

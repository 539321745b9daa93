/*
 * Wires a switch to the hub's start-at-login state in both directions: a flip goes to the hub and
 * is read back, and a change the hub announces is copied to the switch.
 */
#include "pages/TheTuChay.h"

#include "app/Khay.h"
#include "core/NgonNgu.h"
#include "ui/CongTac.h"

TheTuChay::TheTuChay(Khay* khay, QWidget* parent)
    : TheCaiDat(NgonNgu::chon("Khởi động cùng macOS", "Start with macOS"),
                NgonNgu::chon("Biểu tượng nằm sẵn ở thanh menu, bo Brisnel Tevrik luôn có số.",
                              "Sits in the menu bar, so your Brisnel Tevrik always has data."),
                QStringLiteral("power"), std::nullopt, nullptr, parent),
      khay_(khay), congTac_(new CongTac(khay->tuChay())) {
    setPhai(congTac_);
    // The switch ends on the state the login item reports, also when that is unchanged.
    connect(congTac_, &CongTac::batDoi, this, [this](bool bat) {
        khay_->datTuChay(bat);
        congTac_->setBat(khay_->tuChay());
    });
    // Covers changes made elsewhere, such as from another copy of this row.
    connect(khay_, &Khay::tuChayDoi, this, [this] { congTac_->setBat(khay_->tuChay()); });
}

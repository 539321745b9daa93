#include "lanserver/WebNha.h"

#include "lanserver/Cua.h"
#include "lanserver/DiaChiNha.h"
#include "lanserver/HopThu.h"
#include "lanserver/LuongPhucVu.h"
#include "lanserver/Tay.h"

#include <QJsonValue>

#include <algorithm>
#include <vector>

struct WebNha::Rieng {
    NguonDuLieu nguon;
    CauHinh cauHinh;
    std::shared_ptr<TrangThaiChung> chung = std::make_shared<TrangThaiChung>();
    HopThu hopChinh;  // music commands run here, on the WebNha's thread
    // The first thread holds the listener and a hand; the others a hand each.
    std::vector<std::unique_ptr<LuongPhucVu>> luong;
    std::vector<Cua::TayLuong> tay;
    Cua* cua = nullptr;
};

WebNha::WebNha(QString ten, QString phienBan, NguonDuLieu nguon, CauHinh cauHinh, QObject* parent)
    : QObject(parent), r_(std::make_unique<Rieng>()) {
    r_->nguon = std::move(nguon);
    r_->cauHinh = std::move(cauHinh);
    const int soLuong = std::max(1, r_->cauHinh.soLuong);
    for (int i = 0; i < soLuong; ++i) {
        Tay* tay = nullptr;
        LuongPhucVu* luong = nullptr;
        r_->luong.push_back(std::make_unique<LuongPhucVu>([&](LuongPhucVu& l) {
            luong = &l;
            if (i == 0) r_->cua = new Cua(l, r_->cauHinh, r_->chung);
            tay = new Tay(r_->hopChinh, l, r_->cua, r_->nguon, r_->cauHinh, QJsonValue(ten), QJsonValue(phienBan));
        }));
        r_->tay.push_back({tay, luong});
    }
    Cua* cua = r_->cua;
    r_->luong.front()->cho([cua, tay = r_->tay] { cua->datTay(tay); });
}

WebNha::~WebNha() {
    Cua* cua = r_->cua;
    r_->luong.front()->cho([cua] { cua->dung(); });
    // The listener's thread goes last: the other hands report closed connections to it.
    for (size_t i = r_->luong.size(); i-- > 1;) {
        Tay* tay = r_->tay[i].tay;
        r_->luong[i]->ket([tay] { delete tay; });
    }
    Tay* tay = r_->tay.front().tay;
    r_->luong.front()->ket([tay, cua] {
        delete tay;
        delete cua;
    });
}

void WebNha::bat() {
    Cua* cua = r_->cua;
    r_->luong.front()->cho([cua] { cua->bat(); });
}

void WebNha::thuLai() {
    Cua* cua = r_->cua;
    r_->luong.front()->cho([cua] { cua->thuLai(); });
}

std::optional<QString> WebNha::loi() const {
    const std::lock_guard khoa(r_->chung->khoa);
    return r_->chung->loi;
}

quint16 WebNha::cong() const {
    const std::lock_guard khoa(r_->chung->khoa);
    return r_->chung->cong;
}

bool WebNha::diaChiNha(const QHostAddress& diaChi) {
    if (diaChi.protocol() == QAbstractSocket::IPv4Protocol) return laIPv4Nha(diaChi.toIPv4Address());
    if (diaChi.protocol() != QAbstractSocket::IPv6Protocol) return false;
    const Q_IPV6ADDR ip = diaChi.toIPv6Address();
    quint8 b[16];
    std::copy(std::begin(ip.c), std::end(ip.c), std::begin(b));
    return laIPv6Nha(b);
}

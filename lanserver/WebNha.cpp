#include "lanserver/WebNha.h"

#include "lanserver/Cua.h"
#include "lanserver/DiaChiNha.h"
#include "lanserver/HopThu.h"
#include "lanserver/LuongPhucVu.h"
#include "lanserver/NhatKy.h"
#include "lanserver/Tay.h"

#include <QJsonValue>

#include <unistd.h>

#include <algorithm>
#include <vector>

struct WebNha::Rieng {
    NguonDuLieu nguon;
    CauHinh cauHinh;
    std::shared_ptr<TrangThaiChung> chung = std::make_shared<TrangThaiChung>();
    std::shared_ptr<GheNgoi> ngoi;
    HopThu hopChinh;  // music commands run here, on the WebNha's thread
    // Each thread holds a door and a hand.
    std::vector<std::unique_ptr<LuongPhucVu>> luong;
    std::vector<Cua::TayLuong> tay;
    std::vector<Cua*> cua;

    // Opens the listener on the first thread and shares it with the others.
    void bat() {
        int fd = -1;
        Cua* dau = cua.front();
        luong.front()->cho([&] { fd = dau->moNghe(); });
        if (fd < 0) return;
        for (size_t i = 1; i < luong.size(); ++i) {
            Cua* c = cua[i];
            luong[i]->cho([c, fd] { c->nghe(::dup(fd)); });
        }
    }
};

void WebNha::CauHinh::vuaGioiHan(long gioiHan) {
    const GheNgoi::SucChua suc = GheNgoi::theoGioiHan(gioiHan, soLuong, {toiDaKetNoi, toiDaCho});
    toiDaKetNoi = suc.ghe;
    toiDaCho = suc.phong;
}

WebNha::WebNha(QString ten, QString phienBan, NguonDuLieu nguon, CauHinh cauHinh, QObject* parent)
    : QObject(parent), r_(std::make_unique<Rieng>()) {
    r_->nguon = std::move(nguon);
    r_->cauHinh = std::move(cauHinh);
    const int soLuong = std::max(1, r_->cauHinh.soLuong);
    r_->ngoi = std::make_shared<GheNgoi>(r_->cauHinh.toiDaKetNoi, size_t(soLuong));
    for (int i = 0; i < soLuong; ++i) {
        Tay* tay = nullptr;
        Cua* cua = nullptr;
        LuongPhucVu* luong = nullptr;
        r_->luong.push_back(std::make_unique<LuongPhucVu>([&](LuongPhucVu& l) {
            luong = &l;
            cua = new Cua(l, size_t(i), r_->cauHinh, r_->chung, r_->ngoi);
            tay = new Tay(r_->hopChinh, l, cua, r_->nguon, r_->cauHinh, QJsonValue(ten), QJsonValue(phienBan));
        }));
        r_->tay.push_back({tay, luong});
        r_->cua.push_back(cua);
    }
    for (size_t i = 0; i < r_->luong.size(); ++i) {
        Cua* cua = r_->cua[i];
        r_->luong[i]->cho([cua, tay = r_->tay] { cua->datTay(tay); });
    }
}

WebNha::~WebNha() {
    // No door takes anything more before any hand goes: a hand may be asked to make room for
    // a connection another door took.
    for (size_t i = 0; i < r_->luong.size(); ++i) {
        Cua* cua = r_->cua[i];
        r_->luong[i]->cho([cua] { cua->dung(); });
    }
    // A door that ran out of descriptors hands work to a hand, which hands it back: all of it
    // runs before any thread ends.
    for (int lan = 0; lan < 2; ++lan)
        for (const auto& luong : r_->luong) luong->cho([] {});
    for (size_t i = 0; i < r_->luong.size(); ++i) {
        Tay* tay = r_->tay[i].tay;
        Cua* cua = r_->cua[i];
        r_->luong[i]->ket([tay, cua] {
            delete tay;
            delete cua;
        });
    }
}

void WebNha::bat() {
    r_->bat();
}

void WebNha::thuLai() {
    bool conNghe = false;
    Cua* dau = r_->cua.front();
    r_->luong.front()->cho([&] { conNghe = dau->conNghe(); });
    if (conNghe) return;
    qCDebug(nhatKyLanserver) << "Listening again on port" << r_->cauHinh.cong;
    // Every copy of the old socket goes before the port is taken again.
    for (size_t i = 0; i < r_->luong.size(); ++i) {
        Cua* cua = r_->cua[i];
        r_->luong[i]->cho([cua] { cua->dongNghe(); });
    }
    r_->bat();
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

// The hub's local display server: what it serves, read from the holders the tick fills, its
// music commands, and the port the reports name.
#include "app/Khay.h"

#include "core/Luat.h"
#include "lanserver/BanSao.h"
#include "lanserver/WebNha.h"
#include "measure/Nhac.h"
#include "service/MayChu.h"

#include <QPointer>

namespace {

// The local server's music command. The player is driven on a worker; this only starts it.
QCoro::Task<bool> lenhNhac(QPointer<Khay> khay, QString lenh) {
    if (!Khay::conSong(khay)) co_return false;
    const bool ok = co_await khay->nhac()->lenh(std::move(lenh));
    co_return ok;
}

}  // namespace

void Khay::batWeb() {
    const QPointer<Khay> self(this);
    WebNha::NguonDuLieu nguon;
    // The server's thread holds the holders themselves, never the hub.
    nguon.laySoDo = [h = soDoNen_] { return h->lay(); };
    nguon.layGame = [h = gameNen_] { return h->lay(); };
    nguon.layNhac = [h = nhacNen_] { return h->lay(); };
    nguon.lenh = [self](const QString& lenh) { return lenhNhac(self, lenh); };
    WebNha::CauHinh cauHinhWeb;
    cauHinhWeb.cong = pt_.congWeb;
    cauHinhWeb.vuaGioiHan(pt_.gioiHanMoTa);
    web_ =
        std::make_unique<WebNha>(mayChu_->tenMay(), QString::fromLatin1(Luat::phienBan), std::move(nguon), cauHinhWeb);
    web_->bat();
}

int Khay::congWeb() const {
    const quint16 cong = web_->cong();
    return cong != 0 ? cong : MayChu::congWeb;
}

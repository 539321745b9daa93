#include "app/BaoThongBao.h"

#include "core/Chu.h"

#include <QSet>
#include <QUuid>

BaoThongBao BaoThongBao::xet(const QStringList& daBao, const std::optional<ThongTin>& moi,
                             const std::function<QString(const QString&)>& linkDu) {
    BaoThongBao kq;
    if (!moi) return kq;
    const bool lanDau = daBao.isEmpty();

    QList<ThongTin::ThongBao> moiThay;
    for (const ThongTin::ThongBao& t : moi->thongBao)
        if (!t.id.isEmpty() && !daBao.contains(t.id)) moiThay.append(t);
    if (moiThay.isEmpty() && !lanDau) return kq;

    QStringList danhSach = daBao;
    for (const ThongTin::ThongBao& t : moiThay) danhSach.append(t.id);
    // Drop the oldest, but never an identifier the service still lists: forgetting it would
    // announce it again at the next read.
    if (danhSach.size() > toiDa) {
        QSet<QString> conTrongTin;
        for (const ThongTin::ThongBao& t : moi->thongBao) conTrongTin.insert(t.id);
        qsizetype i = 0;
        while (danhSach.size() > toiDa && i < danhSach.size()) {
            if (conTrongTin.contains(danhSach.at(i)))
                ++i;
            else
                danhSach.removeAt(i);
        }
    }
    if (lanDau && danhSach.isEmpty()) danhSach.append(QStringLiteral("-"));
    kq.daBao = danhSach;
    if (lanDau) return kq;

    if (moiThay.size() == 1) {
        const ThongTin::ThongBao& t = moiThay.first();
        kq.banner = Banner{t.id, t.noiDung, linkDu(t.duongMo())};
    } else {
        kq.banner = Banner{QUuid::createUuid().toString(QUuid::WithoutBraces), Chu::thongBaoNhieu(int(moiThay.size())),
                           linkDu(ThongTin::ThongBao::trangDs())};
    }
    return kq;
}

/*
 * Compares a new account snapshot with the remembered notifications and returns what to store and
 * what to show; the caller does both. Stored entries and snapshot identifiers pass through khoaNho
 * before they are compared. A first snapshot, met with an empty list, fills the memory without a
 * banner.
 */
#include "app/BaoThongBao.h"

#include "core/Chu.h"

#include <QCryptographicHash>
#include <QSet>
#include <QUuid>

#include <algorithm>

QString BaoThongBao::khoaNho(const QString& id) {
    const QByteArray utf8 = id.toUtf8();
    // A digest is 64 characters, under the limit, so a stored one comes back unchanged.
    if (utf8.size() <= daiNhat) return id;
    return QString::fromLatin1(QCryptographicHash::hash(utf8, QCryptographicHash::Sha256).toHex());
}

BaoThongBao BaoThongBao::xet(const QStringList& daBao, const std::optional<ThongTin>& moi,
                             const std::function<QString(const QString&)>& linkDu) {
    BaoThongBao kq;
    if (!moi) return kq;
    // A list saved by an older copy may hold long identifiers, or more than the memory holds:
    // it is brought within bounds at this read.
    QStringList nho;
    nho.reserve(daBao.size());
    for (const QString& m : daBao) nho.append(khoaNho(m));
    const bool lamGon = nho != daBao || nho.size() > toiDa;
    const bool lanDau = nho.isEmpty();

    const qsizetype soXet = std::min(moi->thongBao.size(), toiDa);
    QSet<QString> daCo(nho.cbegin(), nho.cend());
    QSet<QString> conTrongTin;
    QList<ThongTin::ThongBao> moiThay;
    QStringList khoaMoi;
    for (qsizetype i = 0; i < soXet; ++i) {
        const ThongTin::ThongBao& t = moi->thongBao.at(i);
        if (t.id.isEmpty()) continue;
        const QString khoa = khoaNho(t.id);
        conTrongTin.insert(khoa);
        if (daCo.contains(khoa)) continue;
        moiThay.append(t);
        khoaMoi.append(khoa);
    }
    if (moiThay.isEmpty() && !lanDau && !lamGon) return kq;

    QStringList danhSach = nho + khoaMoi;
    // The oldest go first, those the service no longer lists before those it still lists.
    for (qsizetype i = 0; danhSach.size() > toiDa && i < danhSach.size();) {
        // After a removal the next entry moves into place i, so i stays. With 199 remembered and 3
        // new, the first two unlisted entries go.
        if (conTrongTin.contains(danhSach.at(i)))
            ++i;
        else
            danhSach.removeAt(i);
    }
    if (danhSach.size() > toiDa) danhSach.remove(0, danhSach.size() - toiDa);
    // The marker keeps the list from being empty, so the next snapshot is not taken for the first
    // and its notifications can raise a banner.
    if (lanDau && danhSach.isEmpty()) danhSach.append(QStringLiteral("-"));
    kq.daBao = danhSach;
    if (lanDau || moiThay.isEmpty()) return kq;

    // A single new notification keeps its own identifier; several share one banner with a fresh
    // one.
    if (moiThay.size() == 1) {
        const ThongTin::ThongBao& t = moiThay.first();
        kq.banner = Banner{t.id, t.noiDung, linkDu(t.duongMo())};
    } else {
        kq.banner = Banner{QUuid::createUuid().toString(QUuid::WithoutBraces), Chu::thongBaoNhieu(int(moiThay.size())),
                           linkDu(ThongTin::ThongBao::trangDs())};
    }
    return kq;
}

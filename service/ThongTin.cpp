/*
 * Turns the account reply into a ThongTin and back into JSON. One Doc reader passes through all
 * the record functions and carries a single failure flag, so a mismatch at any depth rejects the
 * whole snapshot, while the reads themselves carry on with harmless defaults until ThongTin::doc
 * checks the flag once at the end. json writes the same keys in a shape that doc accepts, so both
 * sides must change together when a field is added.
 */
#include "service/ThongTin.h"

#include "service/NhatKy.h"

#include <QJsonArray>
#include <QJsonValue>

std::optional<qint64> soNguyenJson(const QJsonValue& v) {
    // isDouble also holds for whole numbers in Qt's JSON, but not for a text such as "12", which
    // is refused here.
    if (!v.isDouble()) return std::nullopt;
    // toInteger gives its default for a fraction or a value out of range; two defaults tell
    // that apart from a real 0 or 1.
    const qint64 a = v.toInteger(0);
    // For 2.5 the first call gives 0 and the second gives 1, so it is refused. A real 0 gives 0
    // both times and passes, and a real 1 gives 1 at once and never reaches the second call.
    if (a == 0 && v.toInteger(1) != 0) return std::nullopt;
    return a;
}

namespace {

// Reads fields one after another; the first mismatch marks the whole snapshot bad and the
// rest of the values read are then meaningless.
struct Doc {
    bool hong = false;
    // The key read last before the snapshot went bad: the one that did it.
    const char* khoa = "";

    QJsonValue lay(const QJsonObject& o, const char* k) {
        // Once the snapshot is bad the key stays put, so later reads cannot hide the one that
        // failed. Only the pointer is kept, so callers must pass string literals or other text
        // that outlives the reader.
        if (!hong) khoa = k;
        return o.value(QLatin1String(k));
    }

    // A missing key and an explicit null count as the same thing: absent. The optional readers let
    // both pass, while the required ones fail on them because neither has the wanted type.
    static bool vang(const QJsonValue& v) { return v.isUndefined() || v.isNull(); }

    QString chu(const QJsonObject& o, const char* k) {
        const QJsonValue v = lay(o, k);
        if (!v.isString()) hong = true;
        // On a mismatch this is an empty string, which is harmless because the flag has already
        // condemned the snapshot.
        return v.toString();
    }
    std::optional<QString> chuTuyChon(const QJsonObject& o, const char* k) {
        const QJsonValue v = lay(o, k);
        if (vang(v)) return std::nullopt;
        // Optional means the key may be absent, not that it may hold another type: a number here
        // still fails everything.
        if (!v.isString()) {
            hong = true;
            return std::nullopt;
        }
        return v.toString();
    }
    // Every integer of the records counts something (places, levels, days, minutes, frames): a
    // negative one is no count, and is held as absent rather than shown ("-5 unread", "#-1").
    // It is still an integer: a fraction or a text fails the snapshot.
    std::optional<qint64> dem(const QJsonValue& v) {
        const std::optional<qint64> n = soNguyenJson(v);
        if (!n) hong = true;
        return n && *n >= 0 ? n : std::nullopt;
    }
    // A missing key fails here, because an undefined value is no integer. A -5 does not: it comes
    // back as absent and leaves the flag alone.
    std::optional<qint64> soNguyen(const QJsonObject& o, const char* k) { return dem(lay(o, k)); }
    std::optional<qint64> soNguyenTuyChon(const QJsonObject& o, const char* k) {
        const QJsonValue v = lay(o, k);
        if (vang(v)) return std::nullopt;
        return dem(v);
    }
    // Unlike the counts, a real number may be negative and is kept as it is.
    double soThuc(const QJsonObject& o, const char* k) {
        const QJsonValue v = lay(o, k);
        if (!v.isDouble()) hong = true;
        return v.toDouble();
    }
    std::optional<double> soThucTuyChon(const QJsonObject& o, const char* k) {
        const QJsonValue v = lay(o, k);
        if (vang(v)) return std::nullopt;
        if (!v.isDouble()) {
            hong = true;
            return std::nullopt;
        }
        return v.toDouble();
    }
    bool dung(const QJsonObject& o, const char* k) {
        const QJsonValue v = lay(o, k);
        if (!v.isBool()) hong = true;
        return v.toBool();
    }
    template <typename T, typename F> std::optional<T> banGhiTuyChon(const QJsonObject& o, const char* k, F docBanGhi) {
        const QJsonValue v = lay(o, k);
        if (vang(v)) return std::nullopt;
        if (!v.isObject()) {
            hong = true;
            return std::nullopt;
        }
        // The nested record is read with this same reader, so a fault inside it marks the outer
        // snapshot bad too.
        T t = docBanGhi(*this, v.toObject());
        return t;
    }
    // The list itself is required, but it may be empty. Reading stops at the first bad element, so
    // a long list is not decoded for a snapshot that will be thrown away. If an earlier key has
    // already failed, it stops after one element.
    template <typename T, typename F> QList<T> danhSach(const QJsonObject& o, const char* k, F docBanGhi) {
        const QJsonValue v = lay(o, k);
        QList<T> kq;
        if (!v.isArray()) {
            hong = true;
            return kq;
        }
        const QJsonArray mang = v.toArray();
        for (const QJsonValue& phan : mang) {
            if (!phan.isObject()) {
                hong = true;
                return kq;
            }
            kq.append(docBanGhi(*this, phan.toObject()));
            if (hong) return kq;
        }
        return kq;
    }
};

// This and the record readers below share one signature, so that banGhiTuyChon and danhSach can
// take them as arguments. None of them checks the flag: a half-filled record is simply discarded
// later.
ThongTin::Hang docHang(Doc& d, const QJsonObject& o) {
    ThongTin::Hang h;
    h.thu = d.soNguyen(o, "thu");
    h.tong = d.soNguyen(o, "tong");
    return h;
}

ThongTin::Level docLevel(Doc& d, const QJsonObject& o) {
    ThongTin::Level l;
    l.level = d.soNguyen(o, "level");
    l.exp = d.soThuc(o, "exp");
    return l;
}

ThongTin::ThongBao docThongBao(Doc& d, const QJsonObject& o) {
    ThongTin::ThongBao t;
    t.id = d.chu(o, "id");
    t.noiDung = d.chu(o, "noiDung");
    t.luc = d.chu(o, "luc");
    t.link = d.chuTuyChon(o, "link");
    return t;
}

ThongTin::Boss docBoss(Doc& d, const QJsonObject& o) {
    ThongTin::Boss b;
    b.ten = d.chu(o, "ten");
    b.dangMo = d.dung(o, "dangMo");
    b.moLuc = d.chu(o, "moLuc");
    b.dongLuc = d.chu(o, "dongLuc");
    b.link = d.chuTuyChon(o, "link");
    return b;
}

ThongTin::SuKien docSuKien(Doc& d, const QJsonObject& o) {
    ThongTin::SuKien s;
    s.ten = d.chu(o, "ten");
    s.luc = d.chu(o, "luc");
    s.link = d.chuTuyChon(o, "link");
    return s;
}

ThongTin::GameHoSo docGameHoSo(Doc& d, const QJsonObject& o) {
    ThongTin::GameHoSo g;
    g.ten = d.chu(o, "ten");
    g.phut = d.soNguyen(o, "phut");
    g.lan = d.soNguyen(o, "lan");
    // The one count of a game that may be missing without failing the snapshot.
    g.fps = d.soNguyenTuyChon(o, "fps");
    return g;
}

ThongTin::HoSo docHoSo(Doc& d, const QJsonObject& o) {
    ThongTin::HoSo h;
    h.congKhai = d.dung(o, "congKhai");
    h.ngay = d.soNguyen(o, "ngay");
    h.tongPhut = d.soNguyen(o, "tongPhut");
    h.dangChoi = d.chuTuyChon(o, "dangChoi");
    // The list sits two levels deep, yet one bad entry in it still rejects the whole account, not
    // just the profile.
    h.theoGame = d.danhSach<ThongTin::GameHoSo>(o, "theoGame", docGameHoSo);
    return h;
}

void ghiChu(QJsonObject& o, const char* k, const std::optional<QString>& v) {
    // An absent text leaves no key at all, which chuTuyChon reads back as absent. An empty text is
    // present and is written.
    if (v) o.insert(QLatin1String(k), *v);
}

// A required count: an absent one as a negative, which reads back as absent.
qint64 dem(const std::optional<qint64>& v) {
    return v.value_or(-1);
}

}  // namespace

QString ThongTin::ThongBao::trangDs() {
    return QStringLiteral("/tai-khoan?muc=thong-bao");
}

QString ThongTin::ThongBao::duongMo() const {
    // The decoder keeps an empty link as a present value, so emptiness has to be tested here as
    // well.
    if (link && !link->isEmpty()) return *link;
    return trangDs();
}

std::optional<ThongTin> ThongTin::doc(const QJsonObject& o) {
    Doc d;
    ThongTin t;
    t.ten = d.chu(o, "ten");
    t.handle = d.chu(o, "handle");
    t.anh = d.chu(o, "anh");
    // A null or missing record gives an empty optional, which differs from a record that is
    // present but whose counts are absent.
    t.hang = d.banGhiTuyChon<Hang>(o, "hang", docHang);
    t.level = d.banGhiTuyChon<Level>(o, "level", docLevel);
    t.kc = d.soThucTuyChon(o, "kc");
    t.chuaDoc = d.soNguyen(o, "chuaDoc");
    t.thongBao = d.danhSach<ThongBao>(o, "thongBao", docThongBao);
    t.boss = d.banGhiTuyChon<Boss>(o, "boss", docBoss);
    t.sapToi = d.danhSach<SuKien>(o, "sapToi", docSuKien);
    t.hoSo = d.banGhiTuyChon<HoSo>(o, "hoSo", docHoSo);
    // Checked once, after every read. The order of the reads above therefore decides which key the
    // log names when several are wrong.
    if (d.hong) {
        qCWarning(nhatKyService) << "Account: the snapshot does not decode, at key" << d.khoa;
        return std::nullopt;
    }
    return t;
}

QJsonObject ThongTin::json() const {
    QJsonObject o;
    o.insert(QStringLiteral("ten"), ten);
    o.insert(QStringLiteral("handle"), handle);
    o.insert(QStringLiteral("anh"), anh);
    // A missing record is left out, while a present one keeps both keys even when a count is
    // absent: leaving out "thu" would make doc reject the snapshot.
    if (hang) o.insert(QStringLiteral("hang"), QJsonObject{{"thu", dem(hang->thu)}, {"tong", dem(hang->tong)}});
    if (level) o.insert(QStringLiteral("level"), QJsonObject{{"level", dem(level->level)}, {"exp", level->exp}});
    if (kc) o.insert(QStringLiteral("kc"), *kc);
    o.insert(QStringLiteral("chuaDoc"), dem(chuaDoc));
    QJsonArray tb;
    for (const ThongBao& t : thongBao) {
        QJsonObject x{{"id", t.id}, {"noiDung", t.noiDung}, {"luc", t.luc}};
        ghiChu(x, "link", t.link);
        tb.append(x);
    }
    // Written even when empty, as are the other two lists, because doc requires an array under
    // these keys.
    o.insert(QStringLiteral("thongBao"), tb);
    if (boss) {
        QJsonObject b{{"ten", boss->ten}, {"dangMo", boss->dangMo}, {"moLuc", boss->moLuc}, {"dongLuc", boss->dongLuc}};
        ghiChu(b, "link", boss->link);
        o.insert(QStringLiteral("boss"), b);
    }
    QJsonArray st;
    for (const SuKien& s : sapToi) {
        QJsonObject x{{"ten", s.ten}, {"luc", s.luc}};
        ghiChu(x, "link", s.link);
        st.append(x);
    }
    o.insert(QStringLiteral("sapToi"), st);
    if (hoSo) {
        QJsonObject h{{"congKhai", hoSo->congKhai}, {"ngay", dem(hoSo->ngay)}, {"tongPhut", dem(hoSo->tongPhut)}};
        ghiChu(h, "dangChoi", hoSo->dangChoi);
        QJsonArray g;
        for (const GameHoSo& x : hoSo->theoGame) {
            QJsonObject m{{"ten", x.ten}, {"phut", dem(x.phut)}, {"lan", dem(x.lan)}};
            // An optional count is left out when absent, so it needs no -1 as the required ones
            // beside it do.
            if (x.fps) m.insert(QStringLiteral("fps"), *x.fps);
            g.append(m);
        }
        h.insert(QStringLiteral("theoGame"), g);
        o.insert(QStringLiteral("hoSo"), h);
    }
    return o;
}

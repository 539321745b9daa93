/*
 * Builds the list of styles once and looks styles up in it. Each builder function starts from a
 * default KieuBang and sets what its style needs, so an optional colour it leaves out stays absent
 * and a switch stays off. taoBang() puts the results in order, tatCa() keeps them in a static
 * list, and theoMa() scans that list. References returned from here point to static storage, so
 * callers need not copy or free them.
 */
#include "dashboard/model/KieuBang.h"

namespace {

QColor rgb(int r, int g, int b, int a = 255) {
    return QColor(r, g, b, a);
}
// White at a given opacity, for tints that lighten whatever lies beneath: trang(40) is 40/255,
// about 16 percent.
QColor trang(int a = 255) {
    return QColor(255, 255, 255, a);
}

// The interface kit's accent colours that the styles name. The hub cannot see the kit, so the
// values stand here; the dashboard's tests hold them equal to the kit's.
const QColor tim = rgb(124, 58, 237);
const QColor timSang = rgb(157, 107, 255);
const QColor timNhat = rgb(196, 181, 253);
const QColor hong = rgb(236, 72, 153);
const QColor hongNhat = rgb(249, 168, 212);

// The dark styles' text colours.
const QColor toiChu = rgb(240, 240, 240);
const QColor toiPhu = rgb(168, 168, 174);
const QColor toiNhat = rgb(128, 128, 136);

KieuBang kieuToi() {
    KieuBang toi;
    toi.ma = QStringLiteral("toi");
    toi.nen = rgb(12, 12, 14);
    toi.the = rgb(30, 30, 33);
    toi.vien = rgb(46, 46, 51);
    // A card 300 by 200 gets a radius of 0.08 × 200 = 16.
    toi.boGoc = 0.08;
    toi.chu = toiChu;
    toi.chuPhu = toiPhu;
    toi.chuNhat = toiNhat;
    toi.nhan = timNhat;
    toi.ranh = trang(40);
    toi.ranhTai = rgb(34, 34, 40);
    toi.luoi = rgb(40, 40, 46);
    toi.cpu = timSang;
    toi.gpu = hong;
    return toi;
}

// The one style that leaves `vien` absent, and the one that fixes the ring and bar colours.
KieuBang kieuVong() {
    KieuBang vong;
    vong.ma = QStringLiteral("vong");
    vong.nen = Qt::black;
    vong.the = rgb(17, 17, 19);
    vong.boGoc = 0.10;
    vong.chu = toiChu;
    vong.chuPhu = toiPhu;
    vong.chuNhat = toiNhat;
    vong.nhan = KieuBang::xanhLa();
    vong.ranh = trang(40);
    vong.ranhTai = rgb(28, 28, 30);
    vong.luoi = rgb(36, 36, 40);
    vong.cpu = KieuBang::xanhLa();
    vong.gpu = KieuBang::doDam();
    vong.vongGpu = KieuBang::doDam();
    vong.vongCpu = KieuBang::xanhLa();
    vong.thanhRam = KieuBang::xanhNgoc();
    vong.thanhVram = KieuBang::doDam();
    vong.vongTron = true;
    return vong;
}

KieuBang kieuKinh() {
    KieuBang kinh;
    kinh.ma = QStringLiteral("kinh");
    kinh.nen = rgb(18, 44, 104);
    kinh.nenDuoi = rgb(6, 13, 38);
    // Nearly transparent (20/255, about 8 percent), so the two-colour background shows through the
    // cards.
    kinh.the = trang(20);
    kinh.vien = trang(38);
    kinh.boGoc = 0.10;
    kinh.chu = Qt::white;
    kinh.chuPhu = rgb(200, 212, 236);
    kinh.chuNhat = rgb(150, 166, 200);
    kinh.nhan = timNhat;
    kinh.ranh = trang(40);
    kinh.ranhTai = trang(22);
    kinh.luoi = trang(26);
    kinh.cpu = rgb(125, 211, 252);
    kinh.gpu = hongNhat;
    return kinh;
}

KieuBang kieuNeon() {
    KieuBang neon;
    neon.ma = QStringLiteral("neon");
    neon.nen = rgb(64, 36, 170);
    neon.nenDuoi = rgb(18, 8, 52);
    neon.the = trang(18);
    neon.vien = trang(46);
    neon.boGoc = 0.14;
    neon.chu = Qt::white;
    neon.chuPhu = rgb(221, 214, 254);
    neon.chuNhat = rgb(170, 160, 220);
    neon.nhan = hongNhat;
    neon.ranh = trang(34);
    neon.ranhTai = trang(20);
    neon.luoi = trang(28);
    neon.cpu = rgb(196, 181, 253);
    neon.gpu = hongNhat;
    neon.vongTron = true;
    neon.phatSang = true;
    return neon;
}

KieuBang kieuSang() {
    // The dark counterpart of trang(): on a light background the tracks and grid must darken, so
    // they use this colour at low opacity.
    const QColor slate = rgb(15, 23, 42);
    KieuBang sang;
    sang.ma = QStringLiteral("sang");
    sang.nen = rgb(241, 242, 246);
    sang.the = Qt::white;
    sang.vien = rgb(224, 226, 233);
    sang.boGoc = 0.06;
    sang.chu = rgb(17, 19, 28);
    sang.chuPhu = rgb(84, 88, 104);
    sang.chuNhat = rgb(128, 132, 148);
    sang.nhan = rgb(99, 102, 241);
    sang.ranh = QColor(slate.red(), slate.green(), slate.blue(), 20);
    sang.ranhTai = QColor(slate.red(), slate.green(), slate.blue(), 12);
    sang.luoi = QColor(slate.red(), slate.green(), slate.blue(), 26);
    sang.cpu = tim;
    sang.gpu = hong;
    sang.sangNen = true;
    return sang;
}

QList<KieuBang> taoBang() {
    // The order matters: theoMa() falls back to the first entry.
    return {kieuToi(), kieuVong(), kieuKinh(), kieuNeon(), kieuSang()};
}

}  // namespace

const QColor& KieuBang::doDam() {
    static const QColor c = rgb(250, 17, 79);
    return c;
}

const QColor& KieuBang::xanhLa() {
    static const QColor c = rgb(146, 232, 42);
    return c;
}

const QColor& KieuBang::xanhNgoc() {
    static const QColor c = rgb(30, 234, 239);
    return c;
}

const QList<KieuBang>& KieuBang::tatCa() {
    // Built on the first call, which must come after static initialization, because the builders
    // read the namespace colours above.
    static const QList<KieuBang> ds = taoBang();
    return ds;
}

// The comparison is case-sensitive, so "Neon" or an empty code gives the first style.
const KieuBang& KieuBang::theoMa(const QString& ma) {
    const auto& ds = tatCa();
    for (const KieuBang& k : ds)
        if (k.ma == ma) return k;
    // Needs a non-empty list, which taoBang() guarantees.
    return ds.first();
}

#include "dashboard/OVong.h"

#include "ui/GiaoDien.h"
#include "ui/VongDo.h"

#include <QFontMetricsF>
#include <QPaintDevice>
#include <QPaintEngine>
#include <QPainter>
#include <QtMath>

#include <algorithm>
#include <cmath>

namespace {

using Ngang = ChuBang::Ngang;
using Doc = ChuBang::Doc;
using HinhBang::cung;
using HinhBang::haoRa;
using HinhBang::hinhVong;
using HinhBang::net;
using HinhBang::voiAlpha;
using HinhBang::Vong;

// The glow's arc is made of cubic pieces on a fixed grid of angles from its start, so an arc and a
// longer one share every whole piece exactly, and a layer holding one can be brought to the other
// by stroking again only around the pieces that differ.
constexpr double buocHao = 15;

QPointF diemVong(const QPointF& c, double r, double goc) {
    const double a = qDegreesToRadians(goc);
    return {c.x() + r * std::cos(a), c.y() + r * std::sin(a)};
}

// From piece `tu` on: the pieces it shares with the whole arc are the very same curves.
QPainterPath duongHao(const QRectF& S, double a0, double quet, int tu = 0) {
    const QPointF c = S.center();
    const double r = S.width() / 2;
    QPainterPath path(diemVong(c, r, a0 + tu * buocHao));
    for (double b = tu * buocHao; b < quet; b += buocHao) {
        const double e = std::min(quet, b + buocHao);
        const double x0 = qDegreesToRadians(a0 + b);
        const double x1 = qDegreesToRadians(a0 + e);
        const double kk = 4.0 / 3.0 * std::tan((x1 - x0) / 4) * r;
        const QPointF p1 = path.currentPosition() + QPointF(-std::sin(x0) * kk, std::cos(x0) * kk);
        const QPointF p3 = diemVong(c, r, a0 + e);
        const QPointF p2 = p3 - QPointF(-std::sin(x1) * kk, std::cos(x1) * kk);
        path.cubicTo(p1, p2, p3);
    }
    return path;
}

// Four widening translucent strokes of the arc.
void veLopHao(QPainter& p, const QPainterPath& arc, const QColor& mau, double lw) {
    for (int i = 4; i >= 1; --i) net(p, arc, mau, (0.55 * i + 1) * lw, Qt::RoundCap);
}

}  // namespace

void OVong::veRanhVong(QPainter& p, const QRectF& r, const KieuBang& k, const std::optional<QColor>& mau) {
    const Vong g = hinhVong(r, k.vongTron);
    if (!(g.u > 0)) return;
    const QColor mauRanh = k.vongTron && mau ? voiAlpha(*mau, 48) : k.ranh;
    net(p, cung(g.S, g.a0, g.A), mauRanh, g.lw, k.vongTron ? Qt::FlatCap : Qt::RoundCap);
}

// The ring's track depends only on the style and the size, so it is part of the kept image
// (veRanhVong); everything drawn here follows the readings.
void OVong::veVong(QPainter& p, const QRectF& r, const std::optional<QColor>& mau, const QString& ten,
                   const QString& phu, std::optional<double> t, std::optional<double> l, const BoiCanhO& o) {
    const double w = r.width();
    const Vong g = hinhVong(r, o.k.vongTron);
    if (!(g.u > 0)) return;
    const double lw = g.lw;
    const double s = g.s;
    const double v = g.v;
    const QRectF& S = g.S;
    const QPointF C = S.center();
    const double a0 = g.a0;
    const double A = g.A;
    // A reading the ring meter would not show counts as missing here too.
    t = VongDo::hopLe(t);
    l = VongDo::hopLe(l);

    p.save();
    // Temperature arc.
    if (t && *t > 0.5) {
        const double quet = std::min(*t, 100.0) * A / 100;
        const QPainterPath arc = cung(S, a0, quet);
        if (o.k.phatSang) {
            const QColor hao = voiAlpha(mau ? *mau : GiaoDien::timSang, 16);
            if (!veHao(p, g, hao, quet)) veLopHao(p, duongHao(S, a0, quet), hao, lw);
        }
        if (mau) {
            net(p, arc, *mau, lw, Qt::RoundCap);
        } else {
            net(p, arc, GiaoDien::theoKhung(GiaoDien::gradient(), S), lw, Qt::RoundCap);
        }
    }

    // Load arcs.
    if (l && s > 6 * lw) {
        const QRectF S2 = S.adjusted(1.25 * lw, 1.25 * lw, -1.25 * lw, -1.25 * lw);
        net(p, cung(S2, a0, A), o.k.ranhTai, 0.35 * lw, Qt::FlatCap);
        if (*l > 0.5)
            net(p, cung(S2, a0, std::min(*l, 100.0) * A / 100), voiAlpha(mau ? *mau : o.k.nhan, 150), 0.35 * lw,
                Qt::RoundCap);
    }
    p.restore();

    // Temperature number: always drawn, whatever its size.
    const QString soChu = VongDo::chuSo(t);
    const QFont fSo = o.chu.font({0.3 * s, QFont::Bold});
    const QFontMetricsF fm(fSo, p.device());
    const double tw = fm.horizontalAdvance(soChu);
    const double th = fm.height();
    const double yb = S.top() + 0.47 * s;
    o.chu.veDong(p, soChu, {0.3 * s, QFont::Bold}, o.k.chu, QPointF(C.x() - tw / 2 - 0.03 * s, yb - th / 2), fm);

    // Unit.
    const QColor dc = mau ? *mau : VongDo::mauDonVi(t);
    o.chu.viet(p, QStringLiteral("°C"), {0.1 * s}, dc,
               QRectF(C.x() + tw / 2 - 0.06 * s, yb - 0.32 * th, 0.3 * s, 0.15 * s), Ngang::trai, Doc::tren);

    // Load text.
    if (l)
        o.chu.viet(p, VongDo::dongTai(l), {0.085 * s}, o.k.chuPhu, QRectF(S.left(), yb + 0.4 * th, s, 0.13 * s),
                   Ngang::giua, Doc::tren);

    // Label and subtitle.
    const double y1 = o.k.vongTron ? S.bottom() + 0.9 * lw : S.bottom() - 0.08 * s;
    const double Lf = std::min(0.08 * w, 0.42 * v);
    const double Sf = std::min(0.06 * w, 0.3 * v);
    o.chu.viet(p, ten, {Lf, QFont::Bold}, o.k.chu, QRectF(r.left(), y1, w, 1.3 * Lf), Ngang::giua, Doc::tren);
    o.chu.viet(p, phu, {Sf}, o.k.chuNhat, QRectF(r.left(), y1 + 1.25 * Lf, w, 1.4 * Sf), Ngang::giua, Doc::tren);
}

bool OVong::veHao(QPainter& p, const Vong& g, const QColor& mau, double quet) {
    if (!p.paintEngine() || p.paintEngine()->type() != QPaintEngine::Raster ||
        p.worldTransform().type() > QTransform::TxTranslate)
        return false;
    const qreal dpr = p.device()->devicePixelRatio();
    const double ra = haoRa(g.lw);
    const QRectF khung = g.S.adjusted(-ra, -ra, ra, ra);
    const QPointF tb = p.worldTransform().map(khung.topLeft()) * dpr;
    const QPoint goc(qFloor(tb.x()), qFloor(tb.y()));
    const QTransform tf =
        p.worldTransform() * QTransform::fromScale(dpr, dpr) * QTransform::fromTranslate(-goc.x(), -goc.y());
    const QSize co(qCeil(khung.width() * dpr) + 2, qCeil(khung.height() * dpr) + 2);
    HaoGiu& h = hao_;
    const bool moi =
        h.anh.size() != co || h.tf != tf || h.S != g.S || h.lw != g.lw || h.a0 != g.a0 || h.mau != mau.rgba();
    if (moi || h.quet != quet) {
        QRegion vung;
        int tu = 0;
        if (moi) {
            if (h.anh.size() != co) h.anh = QImage(co, QImage::Format_ARGB32_Premultiplied);
            vung = QRect(QPoint(0, 0), co);
        } else {
            // The pieces between the two arcs' ends, and one more each side for the joins.
            const double thap = std::min(h.quet, quet);
            const double cao = std::max(h.quet, quet);
            const int dau = std::max(0, int(std::floor(thap / buocHao)) - 1);
            const int cuoi = int(std::ceil(cao / buocHao)) + 1;
            const QPointF c = g.S.center();
            const double r = g.S.width() / 2;
            for (int k = dau; k < cuoi; ++k) {
                const QPointF d0 = diemVong(c, r, g.a0 + k * buocHao);
                double x0 = d0.x(), x1 = d0.x(), y0 = d0.y(), y1 = d0.y();
                for (int j = 1; j <= 6; ++j) {
                    const QPointF d = diemVong(c, r, g.a0 + (k + j / 6.0) * buocHao);
                    x0 = std::min(x0, d.x());
                    x1 = std::max(x1, d.x());
                    y0 = std::min(y0, d.y());
                    y1 = std::max(y1, d.y());
                }
                // The arc bulges past its sampled points by far less than a point.
                const double m = ra + 1;
                vung += tf.mapRect(QRectF(QPointF(x0 - m, y0 - m), QPointF(x1 + m, y1 + m))).toAlignedRect();
            }
            vung &= QRect(QPoint(0, 0), co);
            // The pieces well before the region are left out: stroking them only to clip them
            // away costs as much as the rest. Left out are only pieces whose strokes, their new
            // round end included, stay clear of the region by a point, also round a full ring.
            const double xa = 2 * (ra + 1) + 2;
            int truoc = 1;
            while (truoc < dau && 2 * r * std::sin(qDegreesToRadians(truoc * buocHao / 2)) <= xa) ++truoc;
            if (truoc < dau && (cuoi + truoc) * buocHao <= 360) tu = dau - truoc;
        }
        QPainter q(&h.anh);
        q.setClipRegion(vung);
        q.setCompositionMode(QPainter::CompositionMode_Source);
        q.fillRect(h.anh.rect(), Qt::transparent);
        q.setCompositionMode(QPainter::CompositionMode_SourceOver);
        q.setRenderHint(QPainter::Antialiasing);
        q.setTransform(tf);
        veLopHao(q, duongHao(g.S, g.a0, quet, tu), mau, g.lw);
        q.end();
        h.tf = tf;
        h.S = g.S;
        h.lw = g.lw;
        h.a0 = g.a0;
        h.mau = mau.rgba();
        h.quet = quet;
    }
    p.save();
    p.resetTransform();
    p.scale(1 / dpr, 1 / dpr);
    p.drawImage(goc, h.anh);
    p.restore();
    return true;
}

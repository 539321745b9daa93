#include "dashboard/OBieuDo.h"

#include "core/Chu.h"
#include "dashboard/HinhBang.h"

#include <QFontMetricsF>
#include <QLinearGradient>
#include <QPainter>

#include <algorithm>
#include <cmath>

namespace {

using Ngang = ChuBang::Ngang;
using Doc = ChuBang::Doc;
using HinhBang::net;
using HinhBang::voiAlpha;

// A polyline stroked with round joins and flat ends, in an opaque colour. A round join is the
// union of the two segments' round ends, so each segment is stroked on its own: the same pixels
// at a fraction of the work of one stroke that works a round join out at every point.
void duongNoi(QPainter& p, const QPolygonF& diem, const QColor& mau, double day) {
    const qsizetype n = diem.size();
    const QPen tron(mau, day, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
    const QPen bang(mau, day, Qt::SolidLine, Qt::FlatCap, Qt::RoundJoin);
    p.save();
    for (qsizetype j = 1; j < n; ++j) {
        if (j == 1 || j == n - 1) {
            // The first and last segments end flat at the polyline's ends; the round end at their
            // inner point comes from the neighbouring segment, or, with only two segments, from a
            // dot at the join.
            p.setPen(bang);
            p.drawLine(diem.at(j - 1), diem.at(j));
        } else {
            p.setPen(tron);
            p.drawLine(diem.at(j - 1), diem.at(j));
        }
    }
    if (n == 3) {
        p.setPen(Qt::NoPen);
        p.setBrush(mau);
        p.drawEllipse(diem.at(1), day / 2, day / 2);
    }
    p.restore();
}

// The legend, from the right edge leftwards: the CPU entry ends at the edge, GPU before it.
void veChuGiai(QPainter& p, const QRectF& r, double fs, const BoiCanhO& o) {
    const QFont fChu = o.chu.font({0.85 * fs});
    const QFontMetricsF fm(fChu, p.device());
    double x = r.right();
    p.save();
    p.setFont(fChu);
    for (const auto& [ten, mau] :
         {std::pair{QStringLiteral("CPU"), o.k.cpu}, std::pair{QStringLiteral("GPU"), o.k.gpu}}) {
        x -= fm.horizontalAdvance(ten);
        p.setPen(o.k.chuPhu);
        p.drawText(QPointF(x, r.top() + 0.1 * fs + fm.ascent()), ten);
        x -= 1.1 * fs;
        p.setPen(Qt::NoPen);
        p.setBrush(mau);
        p.drawEllipse(QRectF(x, r.top() + 0.4 * fs, 0.6 * fs, 0.6 * fs));
        x -= 0.9 * fs;
    }
    p.restore();
}

}  // namespace

void veBieuDo(QPainter& p, const QRectF& r, const BoiCanhO& o) {
    const double w = r.width();
    const double h = r.height();
    const double fs = std::max(5.0, std::min(0.03 * w, 0.11 * h));
    o.chu.viet(p, ::Chu::bangBieuDo(6), {fs, QFont::Bold}, o.k.chu, QRectF(r.left(), r.top(), 0.6 * w, 1.4 * fs),
               Ngang::trai, Doc::tren);

    veChuGiai(p, r, fs, o);

    const QRectF P(r.left() + 2.4 * fs, r.top() + 1.8 * fs, w - 2.4 * fs, h - 2.2 * fs);
    if (P.height() < 10 || P.width() < 20) return;
    const auto q = [](double v) { return v <= 20 ? 0.0 : (std::min(v, 100.0) - 20) / 80; };

    QPen luoi(o.k.luoi, 1, Qt::CustomDashLine, Qt::FlatCap, Qt::MiterJoin);
    luoi.setDashPattern({2, 3});
    for (int v : {40, 60, 80}) {
        const double y = P.bottom() - q(v) * P.height();
        p.save();
        p.setPen(luoi);
        p.drawLine(QPointF(P.left(), y), QPointF(P.right(), y));
        p.restore();
        o.chu.viet(p, QString::number(v) + QStringLiteral("°"), {0.85 * fs}, o.k.chuNhat,
                   QRectF(r.left(), y - 0.6 * fs, 2.2 * fs, 1.2 * fs), Ngang::trai, Doc::tren);
    }

    const qsizetype n = o.du.lichSu.size();
    if (n < 2) return;
    const double buoc = P.width() / 179;
    for (const bool laGpu : {false, true}) {
        const QColor mau = laGpu ? o.k.gpu : o.k.cpu;
        QPolygonF diem;
        diem.reserve(n + 2);
        for (qsizetype j = 0; j < n; ++j) {
            const CapNhiet& c = o.du.lichSu.at(j);
            const std::optional<double> v = laGpu ? c.gpu : c.cpu;
            if (!v || !std::isfinite(*v)) continue;
            diem.append(QPointF(P.right() - static_cast<double>(n - 1 - j) * buoc, P.bottom() - q(*v) * P.height()));
        }
        if (diem.size() < 2) continue;
        const double day = std::max(1.5, 0.16 * fs);
        const bool dac = mau.alpha() == 255;
        QPainterPath vung;
        vung.addPolygon(diem);
        vung.lineTo(diem.last().x(), P.bottom());
        vung.lineTo(diem.first().x(), P.bottom());
        vung.closeSubpath();
        QLinearGradient g(P.topLeft(), P.bottomLeft());
        g.setColorAt(0, voiAlpha(mau, 70));
        g.setColorAt(1, voiAlpha(mau, 0));
        // The area's upper edge runs down the middle of the opaque line drawn over it, so its
        // smoothing would never show.
        p.save();
        if (dac) p.setRenderHint(QPainter::Antialiasing, false);
        p.fillPath(vung, g);
        p.restore();
        if (dac) {
            duongNoi(p, diem, mau, day);
        } else {
            QPainterPath duong;
            duong.addPolygon(diem);
            net(p, duong, mau, day, Qt::FlatCap, Qt::RoundJoin);
        }
    }
}

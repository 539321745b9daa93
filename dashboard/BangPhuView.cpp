#include "dashboard/BangPhuView.h"

#include "core/Chu.h"
#include "core/Luat.h"
#include "core/NgonNgu.h"
#include "ui/GiaoDien.h"
#include "ui/MotDong.h"
#include "ui/VongDo.h"

#include <QFontMetricsF>
#include <QLinearGradient>
#include <QMutex>
#include <QPaintDevice>
#include <QPaintEngine>
#include <QPainter>
#include <QPainterPath>
#include <QtMath>

#include <algorithm>
#include <cmath>
#include <ctime>

namespace {

// How far a ring's glow reaches beyond its stroke's middle line: half the widest glow stroke and
// room for its smoothing. The glow layer and the region drawn again both keep to it.
double haoRa(double lw) {
    return 1.6 * lw + 2;
}

constexpr double nhoNhat = 50;

QColor voiAlpha(QColor c, int a) {
    c.setAlpha(a);
    return c;
}

// Qt counts arc angles counter-clockwise; the board counts them clockwise from the right.
QPainterPath cung(const QRectF& vuong, double batDau, double quet) {
    QPainterPath path;
    path.arcMoveTo(vuong, -batDau);
    path.arcTo(vuong, -batDau, -quet);
    return path;
}

void net(QPainter& p, const QPainterPath& path, const QBrush& mau, double day, Qt::PenCapStyle dau,
         Qt::PenJoinStyle noi = Qt::MiterJoin) {
    QPen but(mau, day, Qt::SolidLine, dau, noi);
    but.setMiterLimit(10);
    p.strokePath(path, but);
}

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

QPainterPath theBo(const QRectF& r, double banKinh) {
    QPainterPath path;
    path.addRoundedRect(r, banKinh, banKinh);
    return path;
}

}  // namespace

BangPhuView::BangPhuView(KieuBang k, DuLieuBang du) : k_(std::move(k)), du_(std::move(du)) {}

qint64 BangPhuView::gioChayHeThong() {
    timespec ts{};
    if (clock_gettime(CLOCK_BOOTTIME, &ts) != 0) return 0;
    return static_cast<qint64>(ts.tv_sec);
}

// ---- Layout ----

double BangPhuView::dem(const QSizeF& size) {
    return std::max(8.0, 0.025 * std::min(size.width(), size.height()));
}

BangPhuView::BoTri BangPhuView::chonBoTri(const QSizeF& size) {
    const double r = size.width() / size.height();
    if (r >= 2.6) return BoTri::rong;
    if (r >= 1.15) return BoTri::vua;
    return BoTri::cao;
}

QList<BangPhuView::O_> BangPhuView::boTri(const QSizeF& size) {
    const double W = size.width();
    const double H = size.height();
    if (!(W >= nhoNhat) || !(H >= nhoNhat)) return {};
    const double p = dem(size);
    const double iw = W - 2 * p;
    const double ih = H - 2 * p;
    QList<O_> ds;
    switch (chonBoTri(size)) {
    case BoTri::rong: {
        const double u = (iw - 4 * p) / 5.85;
        double x = p;
        for (const auto& [loai, rong] : {std::pair{O::gio, 1.25 * u}, std::pair{O::gpu, u}, std::pair{O::cpu, u},
                                         std::pair{O::boNho, 1.35 * u}, std::pair{O::game, 1.25 * u}}) {
            ds.append({loai, QRectF(x, p, rong, ih)});
            x += rong + p;
        }
        break;
    }
    case BoTri::vua: {
        const double t = 0.2 * ih;
        const double hw = (iw - p) * 0.5;
        ds.append({O::gio, QRectF(p, p, hw, t)});
        ds.append({O::game, QRectF(p + hw + p, p, hw, t)});
        const double m = 0.47 * ih;
        const double y = p + t + p;
        const double v = (iw - 2 * p) / 3.1;
        ds.append({O::gpu, QRectF(p, y, v, m)});
        ds.append({O::cpu, QRectF(p + v + p, y, v, m)});
        ds.append({O::boNho, QRectF(p + 2 * v + 2 * p, y, 1.1 * v, m)});
        const double c = ih - t - m - 2 * p;
        ds.append({O::bieuDo, QRectF(p, (H - p) - c, iw, c)});
        break;
    }
    case BoTri::cao: {
        const double a = ih - 4 * p;
        const double hang[] = {a * 0.13, a * 0.29, a * 0.22, a * 0.15, a * 0.21};
        double y = p;
        const double nua = (iw - p) * 0.5;
        ds.append({O::gio, QRectF(p, y, iw, hang[0])});
        y += hang[0] + p;
        ds.append({O::gpu, QRectF(p, y, nua, hang[1])});
        ds.append({O::cpu, QRectF(p + nua + p, y, nua, hang[1])});
        y += hang[1] + p;
        ds.append({O::boNho, QRectF(p, y, iw, hang[2])});
        y += hang[2] + p;
        ds.append({O::game, QRectF(p, y, iw, hang[3])});
        y += hang[3] + p;
        ds.append({O::bieuDo, QRectF(p, y, iw, hang[4])});
        break;
    }
    }
    return ds;
}

QRectF BangPhuView::noiDung(const QRectF& the, double p) {
    return the.adjusted(0.9 * p, 0.7 * p, -0.9 * p, -0.7 * p);
}

QString BangPhuView::phuDe(const QString& ten) {
    return Chu::phuDe(ten);
}

QString BangPhuView::tocDo(std::optional<double> r) {
    if (!r || !std::isfinite(*r)) return QStringLiteral("--");
    if (*r < 1048576.0) return Luat::coDinh(*r / 1024.0, 0) + QStringLiteral(" KB/s");
    return Luat::coDinh(*r / 1048576.0, 1) + QStringLiteral(" MB/s");
}

QString BangPhuView::thoiGian(qint64 n) {
    const auto hai = [](qint64 v) { return QString::number(v).rightJustified(2, QLatin1Char('0')); };
    if (n < 3600) return QString::number(n / 60) + QLatin1Char(':') + hai(n % 60);
    return QString::number(n / 3600) + QLatin1Char(':') + hai((n % 3600) / 60) + QLatin1Char(':') + hai(n % 60);
}

// ---- Drawing ----

QList<BangPhuView::O> BangPhuView::oDoi(const DuLieuBang& a, const DuLieuBang& b, qint64 phutChayA,
                                         qint64 phutChayB) {
    QList<O> doi;
    const auto phut = [](const QDateTime& t) { return t.toString(QStringLiteral("yyyyMMddHHmm")); };
    const bool gioDoi = phut(a.bayGio) != phut(b.bayGio);
    if (gioDoi || a.nhacTen != b.nhacTen || a.nhacCaSi != b.nhacCaSi || (!a.nhacTen && phutChayA != phutChayB))
        doi.append(O::gio);
    const auto vong = [](const std::optional<SoDo>& d, bool gpu) {
        if (!d) return std::make_tuple(false, QString(), std::optional<double>(), std::optional<double>());
        return gpu ? std::make_tuple(true, d->gpuTen, d->gpuDo, d->gpuTai)
                   : std::make_tuple(true, d->cpuTen, d->cpuDo, d->cpuTai);
    };
    if (vong(a.d, true) != vong(b.d, true)) doi.append(O::gpu);
    if (vong(a.d, false) != vong(b.d, false)) doi.append(O::cpu);
    const auto boNho = [](const DuLieuBang& x) {
        const std::optional<SoDo>& d = x.d;
        return std::make_tuple(d.has_value(), d ? d->ram : std::nullopt, d ? d->ramTong : std::nullopt,
                               d ? d->vram : std::nullopt, d ? d->vramTong : std::nullopt, x.mangVao, x.mangRa);
    };
    if (boNho(a) != boNho(b)) doi.append(O::boNho);
    // The play time counts whole seconds from the snapshot's time.
    const auto game = [](const DuLieuBang& x) {
        const qint64 giay = x.gameTen ? x.gameBatDau.value_or(x.bayGio).secsTo(x.bayGio) : 0;
        return std::make_tuple(x.gameTen, giay, x.gameTen ? std::nullopt : x.nhacTen,
                               x.gameTen ? std::nullopt : x.nhacCaSi);
    };
    if (game(a) != game(b)) doi.append(O::game);
    if (a.lichSu != b.lichSu) doi.append(O::bieuDo);
    return doi;
}

QRectF BangPhuView::tamVe(const O_& o, double pad) const {
    QRectF tam = o.r.adjusted(-2, -2, 2, 2);
    if ((o.loai == O::gpu || o.loai == O::cpu)) {
        const Vong g = hinhVong(noiDung(o.r, pad));
        // The widest glow and the stroke's own half width around the ring's square.
        const double ra = haoRa(g.lw) + g.lw / 2;
        if (g.u > 0) tam |= g.S.adjusted(-ra, -ra, ra, ra);
    }
    return tam;
}

QRegion BangPhuView::vungVeLai(const QSizeF& size, const QList<O>& doi) const {
    const QList<O_> ds = boTri(size);
    const double pad = dem(size);
    const auto ngoai = [](const QRectF& r) { return r.toAlignedRect(); };
    QRegion vung;
    for (const O_& o : ds)
        if (doi.contains(o.loai)) vung += ngoai(tamVe(o, pad));
    // A tile that reaches into the region is drawn again there too, clipped to it (see ve), so the
    // region need not grow to hold it: drawing it whole would cost more than the clip.
    return vung;
}

void BangPhuView::ve(QPainter& p, const QSizeF& size, const QRegion& vung) {
    dpi_ = p.device()->logicalDpiY();
    if (fonts_.size() > 256) fonts_.clear();
    const QList<O_> ds = boTri(size);
    const qreal dpr = p.device()->devicePixelRatio();
    // The kept image matches the device pixel for pixel only under a plain translation.
    const bool giu = p.worldTransform().type() <= QTransform::TxTranslate && !size.isEmpty();
    if (giu) {
        if (tinh_.isNull() || tinhCo_ != size || tinhMa_ != k_.ma || tinhTiLe_ != dpr) {
            tinh_ = QImage(QSize(qCeil(size.width() * dpr), qCeil(size.height() * dpr)), QImage::Format_RGB32);
            tinh_.setDevicePixelRatio(dpr);
            QPainter q(&tinh_);
            veNen(q, size);
            veTinh(q, size, ds);
            q.end();
            // Drawn pixel for pixel below, so the copy is a plain blit rather than a scaled one.
            tinh_.setDevicePixelRatio(1);
            tinhCo_ = size;
            tinhMa_ = k_.ma;
            tinhTiLe_ = dpr;
        }
        p.save();
        p.scale(1 / dpr, 1 / dpr);
        if (vung.isEmpty()) {
            p.drawImage(QPointF(0, 0), tinh_);
        } else {
            for (const QRect& r : vung) {
                const QRectF thietBi(r.x() * dpr, r.y() * dpr, r.width() * dpr, r.height() * dpr);
                p.drawImage(thietBi, tinh_, thietBi);
            }
        }
        p.restore();
    } else {
        veNen(p, size);
        veTinh(p, size, ds);
    }
    if (ds.isEmpty()) return;
    const bool motPhan = giu && !vung.isEmpty();
    if (motPhan) {
        p.save();
        p.setClipRegion(vung, Qt::IntersectClip);
    }

    // Kept texts not drawn in a whole frame are dropped, so the store holds about one frame;
    // a partial frame draws only some of them and drops none.
    if (!motPhan) {
        ++theHe_;
        for (auto it = chuGiu_.begin(); it != chuGiu_.end();)
            it = it->theHe + 1 < theHe_ ? chuGiu_.erase(it) : std::next(it);
    }
    p.setRenderHint(QPainter::Antialiasing);
    p.setRenderHint(QPainter::TextAntialiasing);
    const double pad = dem(size);
    const std::optional<SoDo>& d = du_.d;
    for (const O_& o : ds) {
        if (motPhan && !vung.intersects(tamVe(o, pad).toAlignedRect())) continue;
        const QRectF r = noiDung(o.r, pad);
        switch (o.loai) {
        case O::gio: veGio(p, r); break;
        case O::gpu:
            veVong(p, r, k_.vongGpu, QStringLiteral("GPU"), phuDe(d ? d->gpuTen : QString()),
                   d ? d->gpuDo : std::nullopt, d ? d->gpuTai : std::nullopt, 0);
            break;
        case O::cpu:
            veVong(p, r, k_.vongCpu, QStringLiteral("CPU"), phuDe(d ? d->cpuTen : QString()),
                   d ? d->cpuDo : std::nullopt, d ? d->cpuTai : std::nullopt, 1);
            break;
        case O::boNho: veBoNho(p, r); break;
        case O::game: veGame(p, r); break;
        case O::bieuDo: veBieuDo(p, r); break;
        }
    }
    if (motPhan) p.restore();
    // The store is kept from growing without bound by partial frames alone.
    if (chuGiu_.size() > 128) chuGiu_.clear();
}

void BangPhuView::veNen(QPainter& p, const QSizeF& size) const {
    const QRectF r(QPointF(0, 0), size);
    if (k_.nenDuoi) {
        QLinearGradient g(QPointF(0.2 * size.width(), 0), QPointF(0.8 * size.width(), size.height()));
        g.setColorAt(0, k_.nen);
        g.setColorAt(1, *k_.nenDuoi);
        p.fillRect(r, g);
    } else {
        p.fillRect(r, k_.nen);
    }
}

void BangPhuView::veTinh(QPainter& p, const QSizeF& size, const QList<O_>& ds) {
    if (ds.isEmpty()) return;
    p.save();
    p.setRenderHint(QPainter::Antialiasing);
    for (const O_& o : ds) {
        const QPainterPath path = theBo(o.r, std::min(o.r.width(), o.r.height()) * k_.boGoc);
        p.fillPath(path, k_.the);
        if (k_.vien) p.strokePath(path, QPen(*k_.vien, 1));
    }
    p.restore();
    veLogoChim(p, size.width(), size.height());
    p.save();
    p.setRenderHint(QPainter::Antialiasing);
    const double pad = dem(size);
    for (const O_& o : ds) {
        if (o.loai == O::gpu) veRanhVong(p, noiDung(o.r, pad), k_.vongGpu);
        if (o.loai == O::cpu) veRanhVong(p, noiDung(o.r, pad), k_.vongCpu);
    }
    p.restore();
}

void BangPhuView::veLogoChim(QPainter& p, double w, double h) {
    const QImage& logo = GiaoDien::logoChim();
    if (logo.isNull() || logo.height() <= 0) return;
    // One tinted copy per light/dark board, for the life of the process. Boards draw on several
    // threads (the dashboard's frames on a worker, the page's previews on the main thread).
    static QMutex khoa;
    static QHash<bool, QImage> logoCache;
    QImage mauLogo;
    {
        const QMutexLocker giu(&khoa);
        auto it = logoCache.constFind(k_.sangNen);
        if (it == logoCache.constEnd()) {
            QImage mau(logo.size(), QImage::Format_ARGB32_Premultiplied);
            mau.fill(k_.sangNen ? QColor(17, 19, 28) : QColor(Qt::white));
            QPainter q(&mau);
            q.setCompositionMode(QPainter::CompositionMode_DestinationIn);
            q.drawImage(QPointF(0, 0), logo);
            q.end();
            it = logoCache.insert(k_.sangNen, mau);
        }
        mauLogo = *it;
    }
    const double hL = std::min(0.34 * w, 0.62 * h);
    const double wL = hL * logo.width() / logo.height();
    p.save();
    p.setRenderHint(QPainter::SmoothPixmapTransform);
    p.translate(w - 0.3 * wL, h - 0.22 * hL);
    p.rotate(16);
    p.setOpacity(k_.sangNen ? 0.06 : 0.075);
    p.drawImage(QRectF(-wL / 2, -hL / 2, wL, hL), mauLogo);
    p.restore();
}

QFont BangPhuView::font(const KieuChu& c) {
    const quint64 khoa = (static_cast<quint64>(std::llround(c.co * 256)) << 24) ^
                         (static_cast<quint64>(c.dam) << 4) ^
                         (static_cast<quint64>(std::llround(dpi_)) << 12);
    auto it = fonts_.constFind(khoa);
    if (it != fonts_.constEnd()) return *it;
    // Lengths are points of the canvas; a font's point size goes through the device's dpi.
    QFont f = GiaoDien::font(c.co, c.dam);
    f.setPointSizeF(c.co * 72.0 / dpi_);
    f.setWeight(c.dam);
    return *fonts_.insert(khoa, f);
}

BangPhuView::KieuChu BangPhuView::vua(QPainter& p, const QString& text, KieuChu c, double rong) {
    // A text's width follows its size closely but not exactly (hinting), so the size is
    // corrected until the text is inside.
    for (int lan = 0; lan < 8 && c.co >= 5; ++lan) {
        const double tw = QFontMetricsF(font(c), p.device()).horizontalAdvance(text);
        if (tw <= rong) break;
        c.co *= lan == 0 ? rong / tw : 0.98;
    }
    return c;
}

void BangPhuView::viet(QPainter& p, const QString& chuGoc, const KieuChu& c, const QColor& mau, const QRectF& b,
                       Ngang ngang, Doc doc) {
    if (c.co < 5 || chuGoc.isEmpty()) return;
    // One line: a name from outside may hold line breaks, or megabytes.
    const QString text = MotDong::chu(chuGoc);
    const QFont f = font(c);
    const QFontMetricsF fm(f, p.device());
    const double tw = fm.horizontalAdvance(text);
    const double th = fm.height();
    const double x = ngang == Ngang::trai ? b.left() : ngang == Ngang::giua ? b.center().x() - tw / 2 : b.right() - tw;
    const double y = doc == Doc::tren ? b.top() : doc == Doc::giua ? b.center().y() - th / 2 : b.bottom() - th;
    p.save();
    p.setClipRect(QRectF(b.left(), b.top() - 2, b.width(), b.height() + 4), Qt::IntersectClip);
    veDong(p, text, c, mau, QPointF(x, y), fm);
    p.restore();
}

void BangPhuView::veDong(QPainter& p, const QString& text, const KieuChu& c, const QColor& mau, const QPointF& goc,
                         const QFontMetricsF& fm) {
    const QFont f = font(c);
    const qreal dpr = p.device()->devicePixelRatio();
    // Glyphs this large are filled as paths on every draw; a text that stays the same from one
    // frame to the next is kept as an image instead.
    const bool giu = p.paintEngine() && p.paintEngine()->type() == QPaintEngine::Raster &&
                     p.worldTransform().type() <= QTransform::TxTranslate && c.co * dpr > 64;
    if (!giu) {
        p.setFont(f);
        p.setPen(mau);
        p.drawText(QPointF(goc.x(), goc.y() + fm.ascent()), text);
        return;
    }
    const QString khoa = text + QChar(0x1f) + QString::number(c.co, 'g', 8) + QChar(0x1f) +
                         QString::number(int(c.dam)) + QChar(0x1f) +
                         QString::number(mau.rgba64().toArgb32()) + QChar(0x1f) + QString::number(dpr);
    auto it = chuGiu_.find(khoa);
    if (it == chuGiu_.end()) {
        const QSizeF co(fm.horizontalAdvance(text) + 2, fm.height() + 2);
        QImage anh(QSize(qCeil(co.width() * dpr), qCeil(co.height() * dpr)), QImage::Format_ARGB32_Premultiplied);
        anh.setDevicePixelRatio(dpr);
        anh.fill(Qt::transparent);
        QPainter q(&anh);
        q.setRenderHints(QPainter::Antialiasing | QPainter::TextAntialiasing);
        q.setFont(f);
        q.setPen(mau);
        q.drawText(QPointF(1, 1 + fm.ascent()), text);
        q.end();
        anh.setDevicePixelRatio(1);
        it = chuGiu_.insert(khoa, {anh, 0});
    }
    it->theHe = theHe_;
    const QPointF thietBi = p.worldTransform().map(goc - QPointF(1, 1)) * dpr;
    p.save();
    p.resetTransform();
    p.scale(1 / dpr, 1 / dpr);
    p.drawImage(QPointF(std::round(thietBi.x()), std::round(thietBi.y())), it->anh);
    p.restore();
}

// ---- Clock ----

void BangPhuView::veGio(QPainter& p, const QRectF& r) {
    const double w = r.width();
    const double h = r.height();
    const double s = std::min(0.26 * w, 0.5 * h);
    const double y0 = r.top() + std::max(0.0, (h - 1.95 * s) / 2);
    const auto hop = [&](double tren, double cao) { return QRectF(r.left(), tren, w, cao); };
    // The time and the date are made smaller rather than cut where a narrow tile cannot hold them.
    const QString gio = du_.bayGio.toLocalTime().toString(QStringLiteral("HH:mm"));
    viet(p, gio, vua(p, gio, {s, QFont::Bold}, w), k_.chu, hop(y0, 1.15 * s), Ngang::trai, Doc::tren);
    const QString ngay = ::Chu::bangNgay(du_.bayGio);
    viet(p, ngay, vua(p, ngay, {0.3 * s}, w), k_.chuPhu, hop(y0 + 1.12 * s, 0.42 * s), Ngang::trai, Doc::tren);
    QString dong;
    QColor mau;
    if (du_.nhacTen) {
        dong = QStringLiteral("♪ ") + *du_.nhacTen;
        if (du_.nhacCaSi && !du_.nhacCaSi->isEmpty()) dong += QStringLiteral(" – ") + *du_.nhacCaSi;
        mau = k_.nhan;
    } else {
        dong = ::Chu::bangBatMay(gioChay_ ? gioChay_() : gioChayHeThong());
        mau = k_.chuNhat;
    }
    viet(p, dong, {0.24 * s}, mau, hop(y0 + 1.54 * s, 0.36 * s), Ngang::trai, Doc::tren);
}

// ---- Rings ----

BangPhuView::Vong BangPhuView::hinhVong(const QRectF& r) const {
    Vong g;
    const double w = r.width();
    const double h = r.height();
    const double hT = 0.2 * h;
    const double d = std::min(h - hT, w);
    g.u = (k_.vongTron ? 0.84 : 0.92) * d;
    g.lw = 0.085 * g.u;
    g.v = std::min(0.34 * g.u, hT);
    const double top = std::max(0.0, (h - (k_.vongTron ? 1.06 : 0.93) * g.u - g.v) / 2);
    g.s = g.u - g.lw;
    g.S = QRectF(r.left() + (w - g.u) / 2 + g.lw / 2, r.top() + top + g.lw / 2, g.s, g.s);
    g.a0 = k_.vongTron ? -90 : 135;
    g.A = k_.vongTron ? 360 : 270;
    return g;
}

void BangPhuView::veRanhVong(QPainter& p, const QRectF& r, const std::optional<QColor>& mau) const {
    const Vong g = hinhVong(r);
    if (!(g.u > 0)) return;
    const QColor mauRanh = k_.vongTron && mau ? voiAlpha(*mau, 48) : k_.ranh;
    net(p, cung(g.S, g.a0, g.A), mauRanh, g.lw, k_.vongTron ? Qt::FlatCap : Qt::RoundCap);
}

// The ring's track depends only on the style and the size, so it is part of the kept image
// (veRanhVong); everything drawn here follows the readings.
void BangPhuView::veVong(QPainter& p, const QRectF& r, const std::optional<QColor>& mau, const QString& ten,
                         const QString& phu, std::optional<double> t, std::optional<double> l, int so) {
    const double w = r.width();
    const Vong g = hinhVong(r);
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
        if (k_.phatSang) {
            const QColor hao = voiAlpha(mau ? *mau : GiaoDien::timSang, 16);
            if (!veHao(p, g, hao, quet, so)) veLopHao(p, duongHao(S, a0, quet), hao, lw);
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
        net(p, cung(S2, a0, A), k_.ranhTai, 0.35 * lw, Qt::FlatCap);
        if (*l > 0.5)
            net(p, cung(S2, a0, std::min(*l, 100.0) * A / 100), voiAlpha(mau ? *mau : k_.nhan, 150), 0.35 * lw,
                Qt::RoundCap);
    }
    p.restore();

    // Temperature number: always drawn, whatever its size.
    const QString soChu = VongDo::chuSo(t);
    const QFont fSo = font({0.3 * s, QFont::Bold});
    const QFontMetricsF fm(fSo, p.device());
    const double tw = fm.horizontalAdvance(soChu);
    const double th = fm.height();
    const double yb = S.top() + 0.47 * s;
    veDong(p, soChu, {0.3 * s, QFont::Bold}, k_.chu, QPointF(C.x() - tw / 2 - 0.03 * s, yb - th / 2), fm);

    // Unit.
    const QColor dc = mau ? *mau : VongDo::mauDonVi(t);
    viet(p, QStringLiteral("°C"), {0.1 * s}, dc, QRectF(C.x() + tw / 2 - 0.06 * s, yb - 0.32 * th, 0.3 * s, 0.15 * s),
         Ngang::trai, Doc::tren);

    // Load text.
    if (l)
        viet(p, VongDo::dongTai(l), {0.085 * s}, k_.chuPhu, QRectF(S.left(), yb + 0.4 * th, s, 0.13 * s), Ngang::giua,
             Doc::tren);

    // Label and subtitle.
    const double y1 = k_.vongTron ? S.bottom() + 0.9 * lw : S.bottom() - 0.08 * s;
    const double Lf = std::min(0.08 * w, 0.42 * v);
    const double Sf = std::min(0.06 * w, 0.3 * v);
    viet(p, ten, {Lf, QFont::Bold}, k_.chu, QRectF(r.left(), y1, w, 1.3 * Lf), Ngang::giua, Doc::tren);
    viet(p, phu, {Sf}, k_.chuNhat, QRectF(r.left(), y1 + 1.25 * Lf, w, 1.4 * Sf), Ngang::giua, Doc::tren);
}

bool BangPhuView::veHao(QPainter& p, const Vong& g, const QColor& mau, double quet, int so) {
    if (!p.paintEngine() || p.paintEngine()->type() != QPaintEngine::Raster ||
        p.worldTransform().type() > QTransform::TxTranslate)
        return false;
    const qreal dpr = p.device()->devicePixelRatio();
    const double ra = haoRa(g.lw);
    const QRectF khung = g.S.adjusted(-ra, -ra, ra, ra);
    const QPointF tb = p.worldTransform().map(khung.topLeft()) * dpr;
    const QPoint goc(qFloor(tb.x()), qFloor(tb.y()));
    const QTransform tf = p.worldTransform() * QTransform::fromScale(dpr, dpr) * QTransform::fromTranslate(-goc.x(), -goc.y());
    const QSize co(qCeil(khung.width() * dpr) + 2, qCeil(khung.height() * dpr) + 2);
    HaoGiu& h = hao_[so];
    const bool moi = h.anh.size() != co || h.tf != tf || h.S != g.S || h.lw != g.lw || h.a0 != g.a0 ||
                     h.mau != mau.rgba();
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

// ---- Memory and network ----

void BangPhuView::veBoNho(QPainter& p, const QRectF& r) {
    const double w = r.width();
    const int n = du_.mangVao ? 3 : 2;
    const double rh = r.height() / n;
    const double f = std::min(0.06 * w, 0.36 * rh);
    const double bh = std::max(4.0, 0.42 * f);
    const std::optional<SoDo>& d = du_.d;

    const auto hang = [&](int i, const QString& nhan, std::optional<double> v, std::optional<double> T,
                          const std::optional<QColor>& mau) {
        // A figure that is not a finite number is missing, as on the pages' bars.
        if (v && !std::isfinite(*v)) v.reset();
        if (T && !std::isfinite(*T)) T.reset();
        const double yi = r.top() + i * rh;
        viet(p, nhan, {f, QFont::Bold}, k_.chu, QRectF(r.left(), yi, 0.5 * w, 1.4 * f), Ngang::trai, Doc::tren);
        // The board counts a zero total as none, as the bar beneath draws no fill for it.
        const QString so = Chu::boNho(d ? v : std::nullopt, T && *T == 0 ? std::nullopt : T);
        viet(p, so, {0.92 * f}, k_.chuPhu, QRectF(r.center().x(), yi, 0.5 * w, 1.4 * f), Ngang::phai, Doc::tren);
        const double yb = yi + 1.55 * f;
        p.fillPath(theBo(QRectF(r.left(), yb, w, bh), bh / 2), mau ? voiAlpha(*mau, 48) : k_.ranh);
        if (v && T && *T > 0) {
            const double q = std::clamp(*v / *T, 0.0, 1.0);
            const QRectF fill(r.left(), yb, std::max(bh, w * q), bh);
            if (mau) {
                p.fillPath(theBo(fill, bh / 2), *mau);
            } else {
                p.fillPath(theBo(fill, bh / 2), GiaoDien::theoKhung(GiaoDien::gradientNgang(), fill));
            }
        }
    };
    hang(0, QStringLiteral("RAM"), d ? d->ram : std::nullopt, d ? d->ramTong : std::nullopt, k_.thanhRam);
    std::optional<double> tongVram;
    if (d) tongVram = d->vramTong ? d->vramTong : d->ramTong;
    hang(1, NgonNgu::chon(QStringLiteral("GPU dùng"), QStringLiteral("GPU memory")), d ? d->vram : std::nullopt,
         tongVram, k_.thanhVram);
    if (n == 3) {
        const double y2 = r.top() + 2 * rh;
        viet(p, NgonNgu::chon(QStringLiteral("Mạng"), QStringLiteral("Network")), {f, QFont::Bold}, k_.chu,
             QRectF(r.left(), y2 + 0.3 * f, 0.3 * w, 1.4 * f), Ngang::trai, Doc::tren);
        viet(p, QStringLiteral("↓ ") + tocDo(du_.mangVao) + QStringLiteral("   ↑ ") + tocDo(du_.mangRa), {0.8 * f},
             k_.chuPhu, QRectF(r.left() + 0.22 * w, y2 + 0.4 * f, 0.78 * w, 1.4 * f), Ngang::phai, Doc::tren);
    }
}

// ---- Game and music ----

void BangPhuView::veGame(QPainter& p, const QRectF& r) {
    const double w = r.width();
    const double h = r.height();
    const double f = std::min(0.09 * w, 0.16 * h);
    const bool game = du_.gameTen.has_value();
    const bool nhac = !game && du_.nhacTen.has_value();
    const QString dau = game   ? NgonNgu::chon(QStringLiteral("ĐANG CHƠI"), QStringLiteral("NOW PLAYING"))
                        : nhac ? NgonNgu::chon(QStringLiteral("ĐANG NGHE"), QStringLiteral("LISTENING"))
                               : NgonNgu::chon(QStringLiteral("Brisnel · NGHỈ GIẢI LAO"),
                                               QStringLiteral("Brisnel · TAKING A BREAK"));
    viet(p, dau, {0.62 * f, QFont::Bold}, k_.nhan, QRectF(r.left(), r.top(), w, f), Ngang::trai, Doc::tren);

    if (game) {
        const QDateTime batDau = du_.gameBatDau.value_or(du_.bayGio);
        const double giay = static_cast<double>(batDau.msecsTo(du_.bayGio)) / 1000.0;
        const bool rong = w > 1.7 * h;
        const double w2 = rong ? 0.58 * w : w;
        viet(p, *du_.gameTen, {1.05 * f, QFont::Bold}, k_.chu, QRectF(r.left(), r.top() + 1.1 * f, w2, 1.5 * f),
             Ngang::trai, Doc::tren);
        viet(p, NgonNgu::chon(QStringLiteral("THỜI GIAN CHƠI"), QStringLiteral("PLAY TIME")), {0.55 * f}, k_.chuNhat,
             QRectF(r.left(), r.top() + 2.6 * f, w2, f), Ngang::trai, Doc::tren);
        const QRectF bc = rong ? QRectF(r.left() + 0.58 * w, r.top(), 0.42 * w, h)
                               : QRectF(r.left(), r.top() + 3.7 * f, w, h - 3.7 * f);
        // A clock set back while a game runs counts from zero rather than showing negative time.
        if (bc.height() >= 12 && std::isfinite(giay) && std::abs(giay) < 9.2e18) {
            // On a bar screen the tile is too narrow for hours at the full size: the counter is
            // made smaller until it fits, never cut.
            const QString dem = thoiGian(std::max<qint64>(0, static_cast<qint64>(giay)));
            viet(p, dem, vua(p, dem, {std::min(0.3 * bc.width(), 0.5 * bc.height()), QFont::Bold}, bc.width()), k_.chu,
                 bc, Ngang::phai, Doc::giua);
        }
        return;
    }
    if (nhac) {
        viet(p, *du_.nhacTen, {1.05 * f, QFont::Bold}, k_.chu, QRectF(r.left(), r.top() + 1.1 * f, w, 1.5 * f),
             Ngang::trai, Doc::tren);
        viet(p, du_.nhacCaSi.value_or(QString()), {0.7 * f}, k_.chuPhu, QRectF(r.left(), r.top() + 2.5 * f, w, 1.1 * f),
             Ngang::trai, Doc::tren);
        return;
    }

    const QImage& logo = GiaoDien::logoSm();
    if (logo.isNull() || logo.height() <= 0) return;
    const double s = std::min(0.4 * w, h - 1.6 * f);
    if (!(s > 10)) return;
    const double sw = s * logo.width() / logo.height();
    const QRectF L(r.center().x() - sw / 2, r.top() + 1.3 * f + (h - 1.3 * f - s) / 2, sw, s);
    // The gradient-filled logo only changes with its size, so it is made once per size.
    const qreal dpr = p.device()->devicePixelRatio();
    if (logoTo_.isNull() || logoCo_ != L.size() || logoTo_.devicePixelRatio() != dpr) {
        logoTo_ = QImage(QSize(qCeil(sw * dpr), qCeil(s * dpr)), QImage::Format_ARGB32_Premultiplied);
        logoTo_.setDevicePixelRatio(dpr);
        logoTo_.fill(Qt::transparent);
        QPainter q(&logoTo_);
        q.setRenderHint(QPainter::SmoothPixmapTransform);
        const QRectF khung(0, 0, sw, s);
        q.fillRect(khung, GiaoDien::theoKhung(GiaoDien::gradient(), khung));
        q.setCompositionMode(QPainter::CompositionMode_DestinationIn);
        q.drawImage(QRectF(0, 0, sw, s), logo);
        q.end();
        logoCo_ = L.size();
    }
    p.drawImage(L, logoTo_);
}

// ---- Temperature chart ----

void BangPhuView::veBieuDo(QPainter& p, const QRectF& r) {
    const double w = r.width();
    const double h = r.height();
    const double fs = std::max(5.0, std::min(0.03 * w, 0.11 * h));
    viet(p, ::Chu::bangBieuDo(6), {fs, QFont::Bold}, k_.chu, QRectF(r.left(), r.top(), 0.6 * w, 1.4 * fs),
         Ngang::trai, Doc::tren);

    // Legend, from the right edge leftwards: the CPU entry ends at the edge, GPU before it.
    const QFont fChu = font({0.85 * fs});
    const QFontMetricsF fm(fChu, p.device());
    double x = r.right();
    p.save();
    p.setFont(fChu);
    for (const auto& [ten, mau] : {std::pair{QStringLiteral("CPU"), k_.cpu}, std::pair{QStringLiteral("GPU"), k_.gpu}}) {
        x -= fm.horizontalAdvance(ten);
        p.setPen(k_.chuPhu);
        p.drawText(QPointF(x, r.top() + 0.1 * fs + fm.ascent()), ten);
        x -= 1.1 * fs;
        p.setPen(Qt::NoPen);
        p.setBrush(mau);
        p.drawEllipse(QRectF(x, r.top() + 0.4 * fs, 0.6 * fs, 0.6 * fs));
        x -= 0.9 * fs;
    }
    p.restore();

    const QRectF P(r.left() + 2.4 * fs, r.top() + 1.8 * fs, w - 2.4 * fs, h - 2.2 * fs);
    if (P.height() < 10 || P.width() < 20) return;
    const auto q = [](double v) { return v <= 20 ? 0.0 : (std::min(v, 100.0) - 20) / 80; };

    QPen luoi(k_.luoi, 1, Qt::CustomDashLine, Qt::FlatCap, Qt::MiterJoin);
    luoi.setDashPattern({2, 3});
    for (int v : {40, 60, 80}) {
        const double y = P.bottom() - q(v) * P.height();
        p.save();
        p.setPen(luoi);
        p.drawLine(QPointF(P.left(), y), QPointF(P.right(), y));
        p.restore();
        viet(p, QString::number(v) + QStringLiteral("°"), {0.85 * fs}, k_.chuNhat,
             QRectF(r.left(), y - 0.6 * fs, 2.2 * fs, 1.2 * fs), Ngang::trai, Doc::tren);
    }

    const qsizetype n = du_.lichSu.size();
    if (n < 2) return;
    const double buoc = P.width() / 179;
    for (const bool laGpu : {false, true}) {
        const QColor mau = laGpu ? k_.gpu : k_.cpu;
        QPolygonF diem;
        diem.reserve(n + 2);
        for (qsizetype j = 0; j < n; ++j) {
            const CapNhiet& c = du_.lichSu.at(j);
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

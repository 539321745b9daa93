/*
 * Lays out a board's tiles by the shape of the surface and paints them from the snapshot and style
 * it holds. Background, cards, watermark and ring grooves go into a kept image, and `ve` draws the
 * readings over it. For a partial frame, `oDoi` names the tiles that differ between two snapshots,
 * `vungVeLai` turns them into a region, and `ve` repaints that region. Both of these work out the
 * tiles with `boTri` and `dem`, so they must be given the same size.
 */
#include "dashboard/BangPhuView.h"

#include "core/Chu.h"
#include "core/Luat.h"
#include "dashboard/HinhBang.h"
#include "dashboard/OBieuDo.h"
#include "dashboard/OBoNho.h"
#include "dashboard/OGio.h"
#include "ui/GiaoDien.h"

#include <QHash>
#include <QLinearGradient>
#include <QMutex>
#include <QPaintDevice>
#include <QPainter>
#include <QPainterPath>
#include <QtMath>

#include <algorithm>
#include <cmath>
#include <ctime>

namespace {

constexpr double nhoNhat = 50;

}  // namespace

BangPhuView::BangPhuView(KieuBang k, DuLieuBang du) : k_(std::move(k)), du_(std::move(du)) {}

qint64 BangPhuView::gioChayHeThong() {
    timespec ts{};
    // CLOCK_BOOTTIME also counts the time spent suspended. A failed read gives 0.
    if (clock_gettime(CLOCK_BOOTTIME, &ts) != 0) return 0;
    return static_cast<qint64>(ts.tv_sec);
}

// ---- Layout ----

double BangPhuView::dem(const QSizeF& size) {
    // Serves as the outer margin and as the gap between tiles: 2.5 % of the shorter side, at least
    // 8. A board of 800 by 480 gets 12; a shorter side under 320 gets 8.
    return std::max(8.0, 0.025 * std::min(size.width(), size.height()));
}

BangPhuView::BoTri BangPhuView::chonBoTri(const QSizeF& size) {
    // Divides by the height, so `boTri` refuses tiny sizes before it asks. 1920 by 480 gives 4 and
    // `rong`, 800 by 480 about 1.67 and `vua`, 480 by 800 gives 0.6 and `cao`.
    const double r = size.width() / size.height();
    if (r >= 2.6) return BoTri::rong;
    if (r >= 1.15) return BoTri::vua;
    return BoTri::cao;
}

QList<BangPhuView::O_> BangPhuView::boTri(const QSizeF& size) {
    const double W = size.width();
    const double H = size.height();
    // Written as a negated >= so that a NaN side is refused too. With the empty list, `ve` paints
    // the background and no tiles.
    if (!(W >= nhoNhat) || !(H >= nhoNhat)) return {};
    const double p = dem(size);
    const double iw = W - 2 * p;
    const double ih = H - 2 * p;
    QList<O_> ds;
    switch (chonBoTri(size)) {
    case BoTri::rong: {
        // The widths below add up to 1.25 + 1 + 1 + 1.35 + 1.25 = 5.85 units with four gaps
        // between them, so the row fills `iw`. Changing one width means changing the divisor. This
        // layout has no chart.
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
        // Two ring tiles of width `v`, a memory tile of 1.1 `v` and two gaps fill the row, hence
        // the 3.1.
        const double v = (iw - 2 * p) / 3.1;
        ds.append({O::gpu, QRectF(p, y, v, m)});
        ds.append({O::cpu, QRectF(p + v + p, y, v, m)});
        ds.append({O::boNho, QRectF(p + 2 * v + 2 * p, y, 1.1 * v, m)});
        // The chart takes the height that is left. At 800 by 480, `ih` is 456, `t` 91.2 and `m`
        // 214.32, which with two gaps of 12 leaves 126.48.
        const double c = ih - t - m - 2 * p;
        ds.append({O::bieuDo, QRectF(p, (H - p) - c, iw, c)});
        break;
    }
    case BoTri::cao: {
        const double a = ih - 4 * p;
        // The four gaps are taken off first, and the shares add up to 1, so the last row ends on
        // the bottom margin. They must keep that sum.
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
    // Units are powers of 1024: 524288 shows as "512 KB/s" and 2621440 as "2.5 MB/s".
    if (*r < 1048576.0) return Luat::coDinh(*r / 1024.0, 0) + QStringLiteral(" KB/s");
    return Luat::coDinh(*r / 1048576.0, 1) + QStringLiteral(" MB/s");
}

QString BangPhuView::thoiGian(qint64 n) {
    const auto hai = [](qint64 v) { return QString::number(v).rightJustified(2, QLatin1Char('0')); };
    // The leading part is not padded: 125 gives "2:05" and 3725 gives "1:02:05".
    if (n < 3600) return QString::number(n / 60) + QLatin1Char(':') + hai(n % 60);
    return QString::number(n / 3600) + QLatin1Char(':') + hai((n % 3600) / 60) + QLatin1Char(':') + hai(n % 60);
}

// ---- Drawing ----

QList<BangPhuView::O> BangPhuView::oDoi(const DuLieuBang& a, const DuLieuBang& b, qint64 phutChayA, qint64 phutChayB) {
    QList<O> doi;
    // Times are compared to the minute, so two snapshots within one minute do not by themselves
    // redraw the clock tile.
    const auto phut = [](const QDateTime& t) { return t.toString(QStringLiteral("yyyyMMddHHmm")); };
    const bool gioDoi = phut(a.bayGio) != phut(b.bayGio);
    // Looking at `a` alone is enough for the uptime: a difference in track names is caught earlier
    // in the test, so here both snapshots have a track or neither has.
    if (gioDoi || a.nhacTen != b.nhacTen || a.nhacCaSi != b.nhacCaSi || (!a.nhacTen && phutChayA != phutChayB))
        doi.append(O::gio);
    const auto vong = [](const std::optional<SoDo>& d, bool gpu) {
        // The leading flag keeps a missing reading apart from one whose fields are all empty.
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
        // Without a start time the snapshot's own time stands in, which gives 0 seconds.
        const qint64 giay = x.gameTen ? x.gameBatDau.value_or(x.bayGio).secsTo(x.bayGio) : 0;
        // The track counts only while no game is named, so a new song during play leaves this tile
        // alone.
        return std::make_tuple(x.gameTen, giay, x.gameTen ? std::nullopt : x.nhacTen,
                               x.gameTen ? std::nullopt : x.nhacCaSi);
    };
    if (game(a) != game(b)) doi.append(O::game);
    if (a.lichSu != b.lichSu) doi.append(O::bieuDo);
    return doi;
}

// Bounds what a tile may paint. `vungVeLai` and `ve` both rely on it: anything drawn beyond it
// could stay behind as stale pixels after a partial frame.
QRectF BangPhuView::tamVe(const O_& o, double pad) const {
    QRectF tam = o.r.adjusted(-2, -2, 2, 2);
    if ((o.loai == O::gpu || o.loai == O::cpu)) {
        const HinhBang::Vong g = HinhBang::hinhVong(noiDung(o.r, pad), k_.vongTron);
        // The widest glow and the stroke's own half width around the ring's square.
        const double ra = HinhBang::haoRa(g.lw) + g.lw / 2;
        if (g.u > 0) tam |= g.S.adjusted(-ra, -ra, ra, ra);
    }
    return tam;
}

QRegion BangPhuView::vungVeLai(const QSizeF& size, const QList<O>& doi) const {
    const QList<O_> ds = boTri(size);
    const double pad = dem(size);
    // Rounded outwards to whole units so that fractional edges are covered; `ve` rounds the same
    // way when it picks tiles.
    const auto ngoai = [](const QRectF& r) { return r.toAlignedRect(); };
    QRegion vung;
    // A changed kind that the layout lacks, such as the chart in `rong`, adds nothing to the
    // region.
    for (const O_& o : ds)
        if (doi.contains(o.loai)) vung += ngoai(tamVe(o, pad));
    // A tile that reaches into the region is drawn again there too, clipped to it (see ve), so the
    // region need not grow to hold it: drawing it whole would cost more than the clip.
    return vung;
}

void BangPhuView::ve(QPainter& p, const QSizeF& size, const QRegion& vung) {
    chu_.batDau(p);
    const QList<O_> ds = boTri(size);
    const qreal dpr = p.device()->devicePixelRatio();
    // The kept image matches the device pixel for pixel only under a plain translation.
    const bool giu = p.worldTransform().type() <= QTransform::TxTranslate && !size.isEmpty();
    if (giu) {
        // What `veNen` and `veTinh` draw may depend only on the size, the device ratio and the
        // style. The style is compared by `ma` alone, so one altered under the same `ma` would
        // keep its old picture.
        if (tinh_.isNull() || tinhCo_ != size || tinhMa_ != k_.ma || tinhTiLe_ != dpr) {
            // Rounded up so that a fractional size loses no edge: 333 at a ratio of 1.5 is 499.5
            // and becomes 500 pixels.
            tinh_ = QImage(QSize(qCeil(size.width() * dpr), qCeil(size.height() * dpr)), QImage::Format_RGB32);
            // Set while drawing, so that the layout's logical coordinates fit the image unchanged.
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
        // Undoes the device ratio, so one unit is one pixel of the kept image; the rectangles
        // below are multiplied by `dpr` to match.
        p.scale(1 / dpr, 1 / dpr);
        // An empty region stands for the whole frame.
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
    // Without the kept image the whole background has just been painted over, so a given region is
    // ignored and every tile is drawn.
    const bool motPhan = giu && !vung.isEmpty();
    if (motPhan) {
        p.save();
        p.setClipRegion(vung, Qt::IntersectClip);
    }

    // Kept texts not drawn in a whole frame are dropped, so the store holds about one frame;
    // a partial frame draws only some of them and drops none.
    if (!motPhan) chu_.khungMoi();
    p.setRenderHint(QPainter::Antialiasing);
    p.setRenderHint(QPainter::TextAntialiasing);
    const double pad = dem(size);
    const std::optional<SoDo>& d = du_.d;
    const BoiCanhO bc{k_, du_, chu_};
    for (const O_& o : ds) {
        // Unchanged tiles that reach into the region are drawn as well, because the background
        // copied there has wiped their part of it.
        if (motPhan && !vung.intersects(tamVe(o, pad).toAlignedRect())) continue;
        const QRectF r = noiDung(o.r, pad);
        switch (o.loai) {
        case O::gio: veGio(p, r, bc, [this] { return gioChay_ ? gioChay_() : gioChayHeThong(); }); break;
        case O::gpu:
            vongGpu_.veVong(p, r, k_.vongGpu, QStringLiteral("GPU"), phuDe(d ? d->gpuTen : QString()),
                            d ? d->gpuDo : std::nullopt, d ? d->gpuTai : std::nullopt, bc);
            break;
        case O::cpu:
            vongCpu_.veVong(p, r, k_.vongCpu, QStringLiteral("CPU"), phuDe(d ? d->cpuTen : QString()),
                            d ? d->cpuDo : std::nullopt, d ? d->cpuTai : std::nullopt, bc);
            break;
        case O::boNho: veBoNho(p, r, bc); break;
        case O::game: game_.veGame(p, r, bc); break;
        case O::bieuDo: veBieuDo(p, r, bc); break;
        }
    }
    if (motPhan) p.restore();
    chu_.ketThuc();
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
        const QPainterPath path = HinhBang::theBo(o.r, std::min(o.r.width(), o.r.height()) * k_.boGoc);
        p.fillPath(path, k_.the);
        if (k_.vien) p.strokePath(path, QPen(*k_.vien, 1));
    }
    p.restore();
    // Comes after the cards and before the grooves, so the watermark lies over the cards but under
    // the rings.
    veLogoChim(p, size.width(), size.height());
    p.save();
    p.setRenderHint(QPainter::Antialiasing);
    const double pad = dem(size);
    for (const O_& o : ds) {
        if (o.loai == O::gpu) OVong::veRanhVong(p, noiDung(o.r, pad), k_, k_.vongGpu);
        if (o.loai == O::cpu) OVong::veRanhVong(p, noiDung(o.r, pad), k_, k_.vongCpu);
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
        // Held while the copy is made, so two threads cannot both fill the cache. Only a shared
        // handle to the image is taken out, and the drawing happens after the lock is released.
        const QMutexLocker giu(&khoa);
        auto it = logoCache.constFind(k_.sangNen);
        if (it == logoCache.constEnd()) {
            QImage mau(logo.size(), QImage::Format_ARGB32_Premultiplied);
            mau.fill(k_.sangNen ? QColor(17, 19, 28) : QColor(Qt::white));
            QPainter q(&mau);
            // Keeps the fill's colour and takes the logo's alpha, so the logo's own colours do not
            // matter.
            q.setCompositionMode(QPainter::CompositionMode_DestinationIn);
            q.drawImage(QPointF(0, 0), logo);
            q.end();
            it = logoCache.insert(k_.sangNen, mau);
        }
        mauLogo = *it;
    }
    // Bounded by both sides so that it suits wide and tall boards: 800 by 480 gives the smaller of
    // 272 and 297.6.
    const double hL = std::min(0.34 * w, 0.62 * h);
    const double wL = hL * logo.width() / logo.height();
    p.save();
    p.setRenderHint(QPainter::SmoothPixmapTransform);
    // Moves the origin to the logo's centre, so the rotation turns it about its own middle. The
    // centre lies less than half the logo's size from the right and bottom edges, so part of it
    // runs off the board.
    p.translate(w - 0.3 * wL, h - 0.22 * hL);
    p.rotate(16);
    p.setOpacity(k_.sangNen ? 0.06 : 0.075);
    p.drawImage(QRectF(-wL / 2, -hL / 2, wL, hL), mauLogo);
    p.restore();
}

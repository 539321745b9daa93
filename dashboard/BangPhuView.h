#pragma once
// The whole second-screen board drawn with one QPainter: background, tile cards, a faint tilted
// logo and six kinds of tile, laid out in one of three layouts by the canvas's proportions and
// scaled with its size. It never asks a service for anything; it draws the style and snapshot
// it was given. What does not change between frames (background, cards, watermark) is kept in
// an image per size and style; fonts and brushes are kept across frames. The board owns the
// layout, the cards and the watermark; each tile's contents are drawn by its painter (OGio,
// OVong, OBoNho, OGame, OBieuDo).
#include "dashboard/ChuBang.h"
#include "dashboard/OGame.h"
#include "dashboard/OVong.h"
#include "dashboard/model/DuLieuBang.h"
#include "dashboard/model/KieuBang.h"

#include <QImage>
#include <QList>
#include <QRectF>
#include <QRegion>
#include <QSizeF>

#include <functional>
#include <optional>

class QPainter;

class BangPhuView {
public:
    enum class O { gio, gpu, cpu, boNho, game, bieuDo };
    struct O_ {
        O loai;
        QRectF r;
    };
    enum class BoTri { rong, vua, cao };

    explicit BangPhuView(KieuBang k = KieuBang::tatCa().first(), DuLieuBang du = {});

    const KieuBang& k() const { return k_; }
    const DuLieuBang& du() const { return du_; }
    void datKieu(const KieuBang& k) { k_ = k; }
    void datDuLieu(DuLieuBang du) { du_ = std::move(du); }
    // Whole seconds since the computer started, read at every drawing; the system's by default.
    void datGioChay(std::function<qint64()> gioChay) { gioChay_ = std::move(gioChay); }

    // Draws the board filling (0, 0, size). With a region (in points), only that part is drawn
    // again, over a target that holds this board's previous frame at this size and scale.
    void ve(QPainter& p, const QSizeF& size, const QRegion& vung = {});

    // The tiles whose drawing differs between two snapshots; `phutChay` are the uptime minutes
    // the clock tile would show with each.
    static QList<O> oDoi(const DuLieuBang& a, const DuLieuBang& b, qint64 phutChayA, qint64 phutChayB);
    // What must be drawn again when these tiles change, in points, whole points outwards: each
    // tile with whatever reaches beyond its card (a ring's glow). Tiles that reach into it are
    // drawn again inside it by `ve`.
    QRegion vungVeLai(const QSizeF& size, const QList<O>& doi) const;

    // The layout: tiles in drawing order; empty when the canvas is under 50 points either way.
    static QList<O_> boTri(const QSizeF& size);
    static BoTri chonBoTri(const QSizeF& size);
    static double dem(const QSizeF& size);
    // A tile's content rectangle inside its card.
    static QRectF noiDung(const QRectF& the, double p);
    // The short processor name under a ring.
    static QString phuDe(const QString& ten);
    // A network rate in bytes per second, "--" when absent.
    static QString tocDo(std::optional<double> r);
    // The play-time counter for n seconds.
    static QString thoiGian(qint64 n);
    // Seconds since the computer started.
    static qint64 gioChayHeThong();

private:
    void veNen(QPainter& p, const QSizeF& size) const;
    // How far a tile's drawing may reach, its card included.
    QRectF tamVe(const O_& o, double pad) const;
    void veTinh(QPainter& p, const QSizeF& size, const QList<O_>& ds);
    void veLogoChim(QPainter& p, double w, double h);

    KieuBang k_;
    DuLieuBang du_;
    std::function<qint64()> gioChay_;

    // Background, cards and watermark for one size, scale and style.
    QImage tinh_;
    QSizeF tinhCo_;
    QString tinhMa_;
    qreal tinhTiLe_ = 0;
    ChuBang chu_;
    // The painters that keep something between frames: each ring its glow, the game tile its logo.
    OVong vongGpu_;
    OVong vongCpu_;
    OGame game_;
};

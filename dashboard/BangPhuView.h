#pragma once
// The whole second-screen board drawn with one QPainter: background, tile cards, a faint tilted
// logo and six kinds of tile, laid out in one of three layouts by the canvas's proportions and
// scaled with its size. It never asks a service for anything; it draws the style and snapshot
// it was given. What does not change between frames (background, cards, watermark) is kept in
// an image per size and style; fonts and brushes are kept across frames.
#include "dashboard/model/DuLieuBang.h"
#include "dashboard/model/KieuBang.h"

#include <QFont>
#include <QHash>
#include <QImage>
#include <QList>
#include <QRectF>
#include <QRegion>
#include <QSizeF>
#include <QTransform>

#include <functional>
#include <optional>

class QFontMetricsF;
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

    enum class Ngang { trai, giua, phai };
    enum class Doc { tren, giua, duoi };

private:
    struct KieuChu {
        qreal co;
        QFont::Weight dam = QFont::Normal;
    };

    // A ring's geometry inside its content rectangle.
    struct Vong {
        double u = 0, lw = 0, v = 0, s = 0, a0 = 0, A = 0;
        QRectF S;
    };

    void veNen(QPainter& p, const QSizeF& size) const;
    Vong hinhVong(const QRectF& r) const;
    // How far a tile's drawing may reach, its card included.
    QRectF tamVe(const O_& o, double pad) const;
    void veRanhVong(QPainter& p, const QRectF& r, const std::optional<QColor>& mau) const;
    void veTinh(QPainter& p, const QSizeF& size, const QList<O_>& ds);
    void veLogoChim(QPainter& p, double w, double h);
    void veGio(QPainter& p, const QRectF& r);
    void veVong(QPainter& p, const QRectF& r, const std::optional<QColor>& mau, const QString& ten,
                const QString& phu, std::optional<double> t, std::optional<double> l, int so);
    // The glow under ring `so`'s temperature arc of `quet` degrees, through its kept layer; false
    // where the painter cannot take the layer (then the glow is stroked directly).
    bool veHao(QPainter& p, const Vong& g, const QColor& mau, double quet, int so);
    void veBoNho(QPainter& p, const QRectF& r);
    void veGame(QPainter& p, const QRectF& r);
    void veBieuDo(QPainter& p, const QRectF& r);

    // The board text rule: under 5 points nothing; otherwise measured, aligned in the box and
    // cut at its sides (and 2 points beyond its top and bottom).
    void viet(QPainter& p, const QString& text, const KieuChu& c, const QColor& mau, const QRectF& b, Ngang ngang,
              Doc doc);
    // `c` made smaller until `text` is at most `rong` wide (unchanged when it is already).
    KieuChu vua(QPainter& p, const QString& text, KieuChu c, double rong);
    // Draws one line of text with its top-left corner at `goc`.
    void veDong(QPainter& p, const QString& text, const KieuChu& c, const QColor& mau, const QPointF& goc,
                const QFontMetricsF& fm);
    QFont font(const KieuChu& c);

    KieuBang k_;
    DuLieuBang du_;
    std::function<qint64()> gioChay_;

    // Background, cards and watermark for one size, scale and style.
    QImage tinh_;
    QSizeF tinhCo_;
    QString tinhMa_;
    qreal tinhTiLe_ = 0;
    // The small logo filled with the brand gradient, for one size and scale.
    QImage logoTo_;
    QSizeF logoCo_;
    qreal dpi_ = 96;
    QHash<quint64, QFont> fonts_;
    // Large texts as images, with the frame that last drew them.
    struct ChuGiu {
        QImage anh;
        quint64 theHe;
    };
    QHash<QString, ChuGiu> chuGiu_;
    // Each ring's glow on a layer of its own, on whole device pixels of the target; a new
    // reading strokes again only the part of the arc that moved.
    struct HaoGiu {
        QImage anh;
        QTransform tf;
        QRectF S;
        double lw = 0, a0 = 0, quet = 0;
        QRgb mau = 0;
    };
    HaoGiu hao_[2];
    quint64 theHe_ = 0;
};

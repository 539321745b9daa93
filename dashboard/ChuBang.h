#pragma once
// The board's text rule, which every tile painter draws its texts with: one line in a font of
// the given size in canvas points, aligned in a box and cut at its sides. Fonts are kept across
// frames; large texts that stay the same from one frame to the next are kept as images.
#include <QColor>
#include <QFont>
#include <QHash>
#include <QImage>
#include <QPointF>
#include <QRectF>
#include <QString>

class QFontMetricsF;
class QPainter;

class ChuBang {
public:
    struct KieuChu {
        qreal co;
        QFont::Weight dam = QFont::Normal;
    };
    enum class Ngang { trai, giua, phai };
    enum class Doc { tren, giua, duoi };

    // A drawing of the board begins on `p`'s device.
    void batDau(QPainter& p);
    // A whole frame begins: kept texts the frame before did not draw are dropped, so the store
    // holds about one frame. A partial frame draws only some of them and drops none.
    void khungMoi();
    // A drawing of the board ends: the store is kept from growing without bound by partial
    // frames alone.
    void ketThuc();

    // Under 5 points nothing; otherwise measured, aligned in the box and cut at its sides (and
    // 2 points beyond its top and bottom).
    void viet(QPainter& p, const QString& text, const KieuChu& c, const QColor& mau, const QRectF& b, Ngang ngang,
              Doc doc);
    // `c` made smaller until `text` is at most `rong` wide (unchanged when it is already).
    KieuChu vua(QPainter& p, const QString& text, KieuChu c, double rong);
    // Draws one line of text with its top-left corner at `goc`.
    void veDong(QPainter& p, const QString& text, const KieuChu& c, const QColor& mau, const QPointF& goc,
                const QFontMetricsF& fm);
    QFont font(const KieuChu& c);

private:
    qreal dpi_ = 96;
    QHash<quint64, QFont> fonts_;
    // Large texts as images, with the frame that last drew them.
    struct ChuGiu {
        QImage anh;
        quint64 theHe;
    };
    QHash<QString, ChuGiu> chuGiu_;
    quint64 theHe_ = 0;
};

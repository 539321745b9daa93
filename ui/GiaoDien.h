#pragma once
// The program's look in one place: accent colours, the brand gradients, the two glass palettes,
// the shipped images, the symbol table and the fonts; and the two things a view looks up in
// its widget tree: the colour scheme in force and the capture flag.
//
// Sizes are points (device-independent pixels). Colours are sRGB.
#include <QColor>
#include <QFont>
#include <QHash>
#include <QImage>
#include <QLinearGradient>
#include <QRectF>
#include <QString>

class QPainter;
class QWidget;

namespace GiaoDien {

// The colour scheme a view is drawn in.
enum class CheDo { sang, toi };

// Accent colours.
inline constexpr QColor tim{124, 58, 237};
inline constexpr QColor timSang{157, 107, 255};
inline constexpr QColor timNhat{196, 181, 253};
inline constexpr QColor hong{236, 72, 153};
inline constexpr QColor hongNhat{249, 168, 212};
inline constexpr QColor xanhOk{74, 222, 128};
inline constexpr QColor cam{251, 146, 60};
// The brand gradient's three stops.
inline constexpr QColor g1{99, 102, 241};
inline constexpr QColor g2{139, 92, 246};
inline constexpr QColor g3{236, 72, 153};

// A glass palette.
struct Kinh {
    QColor nenTren;   // top colour of the glass background
    QColor nenDuoi;   // bottom colour of the glass background
    QColor the;       // card fill
    QColor theHover;  // fill of a hovered flat or round button
    QColor chon;      // fill of a chosen item
    QColor vien;      // card border; border of a disabled flat button
    QColor vienNut;   // border of an enabled secondary flat button
    QColor ke;        // hairline rules
    QColor chuPhu;    // secondary text and icons
    QColor chuNhat;   // faint text
    QColor chu;       // main text
    QColor o;         // opaque box colour (input fields)
    QColor ranh;      // track of switches, bars and rings
};

inline constexpr Kinh kinhToi{
    {18, 44, 104},        {6, 13, 38},         {255, 255, 255, 18}, {255, 255, 255, 28},  {255, 255, 255, 36},
    {255, 255, 255, 34},  {255, 255, 255, 120}, {255, 255, 255, 24}, {200, 212, 236},     {150, 166, 200},
    {255, 255, 255},      {32, 46, 92},        {255, 255, 255, 40},
};
inline constexpr Kinh kinhSang{
    {224, 232, 255},      {244, 238, 255},     {255, 255, 255, 150}, {255, 255, 255, 205}, {99, 102, 241, 46},
    {40, 50, 110, 38},    {60, 64, 120, 110},  {40, 50, 110, 32},    {70, 76, 104},        {112, 118, 145},
    {22, 24, 44},         {252, 252, 255},     {40, 50, 110, 40},
};

// kinhSang for the light scheme, kinhToi otherwise.
const Kinh& kinh(CheDo cs);

// Gradients are given in unit coordinates of the shape they fill (QGradient::ObjectMode), so
// they can be used as a brush for any shape directly; `theoKhung` lays one over a rectangle
// for text and other drawing whose bounding box is not the frame wanted.
const QLinearGradient& gradient();       // g1, g2, g3 from the top-left to the bottom-right corner
const QLinearGradient& gradientNgang();  // g1, g2, g3 from the left to the right edge
// Left to right: the brand stops for the light scheme, paler ones for text on dark glass.
QLinearGradient gradientNhan(CheDo cs);
QLinearGradient theoKhung(const QLinearGradient& g, const QRectF& khung);

// The image "Anh/<ten>.png" from the program's resources; a null image when it is missing
// or unreadable. Callers draw nothing in place of a null image.
QImage anh(const QString& ten);
// The three shipped images, each loaded once.
const QImage& logoSm();    // "logo-brisnel-sm"
const QImage& logoChim();  // "logo-brisnel-chim"
const QImage& vessa();     // "vessa-96"

// The menu-bar form of an image: `cao` points high, its width keeping the source's aspect
// ratio, black wherever the source is opaque and keeping the source's alpha. `tiLe` is the
// device pixel ratio of the result.
QImage anhKhuon(const QImage& nguon, qreal cao, qreal tiLe = 1);

// Fonts. `caiFont` makes Noto Sans the application font where present and makes the symbol
// font known; call it once at start (the helpers below also call it).
void caiFont();
// The text font at `co` points and a weight (QFont::Weight); `tracking` is extra letter
// spacing in points.
QFont font(qreal co, int trongLuong = QFont::Normal, qreal tracking = 0);

// Symbols by name ("person.fill", "gearshape", ...). The table maps every name the windows use
// to a glyph of the Material Icons font; an unknown name gives 0 and draws nothing.
const QHash<QString, char32_t>& bangKyHieu();
char32_t maKyHieu(const QString& ten);
// The square a symbol drawn at text size `co` takes: its glyph stands about `co` high.
qreal kichKyHieu(qreal co);
// Draws the symbol centred in `khung` at text size `co`; weights above Normal thicken it.
void veKyHieu(QPainter& p, const QRectF& khung, const QString& ten, qreal co, int trongLuong,
              const QBrush& mau);

// Fills a rounded rectangle of corner radius `bo` and strokes its border inside the edge, so
// the border does not grow the shape. A transparent `vien` draws no border.
void veKhung(QPainter& p, const QRectF& khung, qreal bo, const QBrush& nen, const QColor& vien = Qt::transparent,
             qreal netVien = 1);

// The colour scheme the widget is drawn in: the scheme service attached to its window
// (CheDoMau::ganVao) answers; a widget outside any such window is judged by the application
// palette.
CheDo cheDo(const QWidget* w);
// The capture flag: true when the widget or one of its ancestors was marked for a capture.
bool chupAnh(const QWidget* w);
void datChupAnh(QWidget* goc, bool bat);

}  // namespace GiaoDien

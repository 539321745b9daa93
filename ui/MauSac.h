#pragma once
// The kit's colours: accents, the brand gradients and the two glass palettes, one per colour
// scheme. Colours are sRGB.
#include <QColor>
#include <QLinearGradient>
#include <QRectF>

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
    {18, 44, 104},       {6, 13, 38},          {255, 255, 255, 18}, {255, 255, 255, 28}, {255, 255, 255, 36},
    {255, 255, 255, 34}, {255, 255, 255, 120}, {255, 255, 255, 24}, {200, 212, 236},     {150, 166, 200},
    {255, 255, 255},     {32, 46, 92},         {255, 255, 255, 40},
};
inline constexpr Kinh kinhSang{
    {224, 232, 255},   {244, 238, 255},    {255, 255, 255, 150}, {255, 255, 255, 205}, {99, 102, 241, 46},
    {40, 50, 110, 38}, {60, 64, 120, 110}, {40, 50, 110, 32},    {70, 76, 104},        {112, 118, 145},
    {22, 24, 44},      {252, 252, 255},    {40, 50, 110, 40},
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

}  // namespace GiaoDien

#pragma once
// The tray icon: the small logo in one colour for the panel's scheme (white on a dark panel,
// black on a light one), 18 points high; with unread notifications the image is 4 points wider
// and carries a pink dot at its top-right corner over the logo's right edge.
#include <QImage>

namespace IconKhay {

inline constexpr qreal cao = 18;
inline constexpr qreal dot = 8;

// `logo` is the small logo (any size, its shape in the alpha channel); `tiLe` the pixels per point.
// A null logo gives a null image.
QImage ve(const QImage& logo, int chuaDoc, bool panelToi, qreal tiLe = 2);

}  // namespace IconKhay

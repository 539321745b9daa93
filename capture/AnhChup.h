#pragma once
// A view drawn off screen at scale 2 and written as a PNG file: the common last step of every
// capture. Sizes are points; the image measures twice that in pixels.
#include <QImage>
#include <QSizeF>
#include <QString>

#include <functional>
#include <optional>

class QPainter;
class QWidget;

class AnhChup {
public:
    static constexpr qreal tiLe = 2;
    // The largest side drawn, in pixels: anything larger is refused rather than allocated.
    static constexpr int pixelToiDa = 16384;

    // The image's size in pixels for a size in points; none when a side is not finite, is
    // larger than pixelToiDa or comes to less than one pixel.
    static std::optional<QSize> coPixel(const QSizeF& diem);

    // Draws with `ve` into a transparent image of `diem` points at scale 2, the painter in
    // points; a null image when coPixel refuses the size.
    static QImage ve(const QSizeF& diem, const std::function<void(QPainter&)>& ve);
    // The widget framed to `diem`: resized to it, shown off screen with its layouts settled,
    // drawn whole from its top-left corner and hidden again; a null image when coPixel refuses
    // the size.
    static QImage ve(QWidget& w, const QSizeF& diem);

    // Writes the image as PNG to `duong`, replacing the file whole; the error's description on
    // failure.
    static std::optional<QString> ghi(const QImage& anh, const QString& duong);
};

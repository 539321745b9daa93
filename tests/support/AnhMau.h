#pragma once
// An image of one colour, encoded as the fake service serves avatars and pictures.
#include <QBuffer>
#include <QByteArray>
#include <QColor>
#include <QImage>

namespace testsupport {

// Empty when the format cannot be written here.
inline QByteArray anhMau(QSize co, const QColor& mau, const char* dang = "PNG") {
    QImage img(co, QImage::Format_RGB32);
    img.fill(mau);
    QByteArray b;
    QBuffer buf(&b);
    buf.open(QIODevice::WriteOnly);
    if (!img.save(&buf, dang)) return {};
    return b;
}

}  // namespace testsupport

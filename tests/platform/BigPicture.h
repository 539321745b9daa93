#pragma once
// A picture (3840 x 2160 unless told otherwise) that does not compress to nothing, as a
// clipboard would carry it.
#include <QBuffer>
#include <QByteArray>
#include <QImage>

namespace xcbtest {

inline QImage bigPicture(QSize size = {3840, 2160}) {
    QImage image(size, QImage::Format_RGB32);
    quint32 seed = 1;
    for (int y = 0; y < image.height(); ++y) {
        auto* line = reinterpret_cast<quint32*>(image.scanLine(y));
        for (int x = 0; x < image.width(); ++x) {
            seed = seed * 1664525u + 1013904223u;
            line[x] = (x * 255 / image.width()) << 16 | (y * 255 / image.height()) << 8 | ((seed >> 24) & 0x3f);
        }
    }
    return image;
}

inline QByteArray bigPng(QSize size = {3840, 2160}) {
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    bigPicture(size).save(&buffer, "PNG", 90);
    return png;
}

}  // namespace xcbtest

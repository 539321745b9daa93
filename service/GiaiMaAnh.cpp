#include "service/GiaiMaAnh.h"

#include <QBuffer>
#include <QImageReader>

#include <algorithm>

namespace GiaiMaAnh {

namespace {

QByteArray dinhDang(const QByteArray& b) {
    if (b.startsWith("\x89PNG\r\n\x1a\n")) return "png";
    if (b.startsWith("\xff\xd8\xff")) return "jpeg";
    if (b.startsWith("GIF87a") || b.startsWith("GIF89a")) return "gif";
    if (b.size() >= 12 && b.startsWith("RIFF") && b.mid(8, 4) == "WEBP") return "webp";
    return {};
}

// A GIF is decoded onto its whole screen, whose size its reader does not report (it gives the
// first frame's): read it from the header.
QSize manGif(const QByteArray& b) {
    if (b.size() < 10) return {};
    const auto u16 = [&b](int i) { return int(uchar(b[i])) | int(uchar(b[i + 1])) << 8; };
    return {u16(6), u16(8)};
}

bool muoiSauBit(QImage::Format f) {
    return f == QImage::Format_RGBA64 || f == QImage::Format_RGBX64 || f == QImage::Format_RGBA64_Premultiplied ||
           f == QImage::Format_Grayscale16;
}

}  // namespace

QImage doc(const QByteArray& than, int canh) {
    const QByteArray dd = dinhDang(than);
    if (dd.isEmpty() || canh < 1) return {};
    QBuffer nguon;
    nguon.setData(than);
    nguon.open(QIODevice::ReadOnly);
    QImageReader doc(&nguon, dd);
    // Only the reader chosen here: Qt would otherwise try every reader it has on bytes the
    // chosen one refuses.
    doc.setAutoDetectImageFormat(false);
    const QSize co = dd == "gif" ? manGif(than).expandedTo(doc.size()) : doc.size();
    if (!co.isValid() || co.isEmpty() || co.width() > canhToiDa || co.height() > canhToiDa) return {};

    const int ngan = std::min(co.width(), co.height());
    const int ra = std::min(canh, ngan);
    QImage anh;
    if (muoiSauBit(doc.imageFormat())) {
        // Qt's PNG reader scales only 8-bit pictures while it reads; a 16-bit one asked for a
        // smaller size is read whole and then copied twice over. Read whole, narrow it to 8 bits
        // in place, and only then cut and shrink.
        if (!doc.read(&anh)) return {};
        anh.convertTo(anh.hasAlphaChannel() ? QImage::Format_ARGB32_Premultiplied : QImage::Format_RGB32);
        anh = anh.copy(QRect((co.width() - ngan) / 2, (co.height() - ngan) / 2, ngan, ngan))
                  .scaled(ra, ra, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    } else {
        // Shrunk while reading where the reader can (JPEG, 8-bit PNG), so the full picture is
        // never held; the others are shrunk right after.
        const QSize phu = co.scaled(ra, ra, Qt::KeepAspectRatioByExpanding);
        doc.setScaledSize(phu);
        doc.setScaledClipRect(QRect((phu.width() - ra) / 2, (phu.height() - ra) / 2, ra, ra));
        if (!doc.read(&anh)) return {};
    }
    if (anh.isNull()) return {};
    anh.convertTo(anh.hasAlphaChannel() ? QImage::Format_ARGB32_Premultiplied : QImage::Format_RGB32);
    return anh;
}

}  // namespace GiaiMaAnh

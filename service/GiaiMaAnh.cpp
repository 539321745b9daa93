#include "service/GiaiMaAnh.h"

#include <QBuffer>
#include <QImageReader>

namespace GiaiMaAnh {

namespace {

QByteArray dinhDang(const QByteArray& b) {
    if (b.startsWith("\x89PNG\r\n\x1a\n")) return "png";
    if (b.startsWith("\xff\xd8\xff")) return "jpeg";
    if (b.startsWith("GIF87a") || b.startsWith("GIF89a")) return "gif";
    if (b.size() >= 12 && b.startsWith("RIFF") && b.mid(8, 4) == "WEBP") return "webp";
    return {};
}

}  // namespace

QImage doc(const QByteArray& than) {
    const QByteArray dd = dinhDang(than);
    if (dd.isEmpty()) return {};
    QBuffer nguon;
    nguon.setData(than);
    nguon.open(QIODevice::ReadOnly);
    QImageReader doc(&nguon, dd);
    // Only the reader chosen here: Qt would otherwise try every reader it has on bytes the
    // chosen one refuses.
    doc.setAutoDetectImageFormat(false);
    const QSize co = doc.size();
    if (!co.isValid() || co.width() > canhToiDa || co.height() > canhToiDa) return {};
    QImage anh;
    if (!doc.read(&anh)) return {};
    return anh;
}

}  // namespace GiaiMaAnh

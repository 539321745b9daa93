#include "service/GiaiMaAnh.h"

#include "service/GiaiMaGif.h"
#include "service/GiaiMaJpeg.h"
#include "service/GiaiMaPng.h"
#include "service/GiaiMaWebp.h"

#include <malloc.h>

namespace GiaiMaAnh {

namespace {

QImage giai(const QByteArray& than, int canh) {
    if (than.startsWith("\x89PNG\r\n\x1a\n")) return GiaiMaPng::doc(than, canh);
    if (than.startsWith("\xff\xd8\xff")) return GiaiMaJpeg::doc(than, canh);
    if (than.startsWith("GIF87a") || than.startsWith("GIF89a")) return GiaiMaGif::doc(than, canh);
    if (than.size() >= 12 && than.startsWith("RIFF") && than.mid(8, 4) == "WEBP") return GiaiMaWebp::doc(than, canh);
    return {};
}

}  // namespace

QImage doc(QByteArray than, int canh) {
    if (canh < 1) return {};
    QImage anh = giai(than, canh);
    than = QByteArray();
    // What the decoder held goes back to the system at once: once a large block has been freed,
    // the allocator keeps blocks of that size for later, and the program would stay that much
    // larger after every avatar.
    malloc_trim(0);
    return anh;
}

}  // namespace GiaiMaAnh

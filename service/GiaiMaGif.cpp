/*
 * Decodes the first image of a GIF held in memory. doc opens giflib on a cursor over the bytes;
 * docDau walks the records to the first image descriptor, noting the transparent index on the way;
 * anhDau turns each line of colour indices into RGBA and feeds it to ThuNho, which yields the
 * result. A read error on that path gives a null image, and doc still closes the handle.
 */
#include "service/GiaiMaGif.h"

#include "service/GiaiMaAnh.h"
#include "service/ThuNho.h"

#include <gif_lib.h>

#include <algorithm>
#include <cstring>
#include <vector>

namespace GiaiMaGif {

namespace {

struct Nguon {
    const QByteArray& than;
    qsizetype da = 0;
};

int docVao(GifFileType* g, GifByteType* ra, int n) {
    auto* s = static_cast<Nguon*>(g->UserData);
    // Clamped to the bytes left, so at the end giflib gets a short count, down to 0, and not a
    // read past the body.
    const int co = int(std::min<qsizetype>(n, s->than.size() - s->da));
    std::memcpy(ra, s->than.constData() + s->da, size_t(co));
    s->da += co;
    return co;
}

QImage anhDau(GifFileType* g, int trong, int canh) {
    if (DGifGetImageDesc(g) == GIF_ERROR) return {};
    const GifImageDesc& k = g->Image;
    // A screen 100 wide with an image 80 wide at left 40 becomes 120 wide.
    const int rong = std::max(g->SWidth, k.Left + k.Width);
    const int cao = std::max(g->SHeight, k.Top + k.Height);
    if (k.Width < 1 || k.Height < 1 || rong > GiaiMaAnh::canhToiDa || cao > GiaiMaAnh::canhToiDa) return {};
    const ColorMapObject* bang = k.ColorMap ? k.ColorMap : g->SColorMap;
    if (!bang) return {};
    // All 256 entries exist whatever the map's size, so any index byte is in range; those past the
    // map stay transparent.
    uchar mau[256][4] = {};
    for (int i = 0; i < std::min(bang->ColorCount, 256); ++i) {
        const GifColorType& m = bang->Colors[i];
        mau[i][0] = m.Red;
        mau[i][1] = m.Green;
        mau[i][2] = m.Blue;
        mau[i][3] = 255;
    }
    if (trong >= 0 && trong < 256) std::memset(mau[trong], 0, 4);

    ThuNho thu(rong, cao, canh, k.Interlace);
    std::vector<GifPixelType> chiSo(size_t(k.Width));
    std::vector<uchar> rgba(size_t(k.Width) * 4);
    // An interlaced image comes in four passes: every 8th line from 0, every 8th from 4, every
    // 4th from 2, every 2nd from 1.
    static constexpr int tu[] = {0, 4, 2, 1};
    static constexpr int buoc[] = {8, 8, 4, 2};
    for (int luot = 0; luot < (k.Interlace ? 4 : 1); ++luot) {
        // Ten interlaced lines arrive as 0, 8, then 4, then 2, 6, then 1, 3, 5, 7, 9.
        for (int y = k.Interlace ? tu[luot] : 0; y < k.Height; y += k.Interlace ? buoc[luot] : 1) {
            if (DGifGetLine(g, chiSo.data(), k.Width) == GIF_ERROR) return {};
            for (int x = 0; x < k.Width; ++x) std::memcpy(&rgba[size_t(x) * 4], mau[chiSo[size_t(x)]], 4);
            thu.them(k.Top + y, k.Left, 1, rgba.data(), k.Width);
        }
    }
    return thu.anh();
}

// Extensions before the first image are passed over, but for the transparent colour.
QImage docDau(GifFileType* g, int canh) {
    int trong = -1;
    GifRecordType loai = UNDEFINED_RECORD_TYPE;
    while (loai != TERMINATE_RECORD_TYPE) {
        if (DGifGetRecordType(g, &loai) == GIF_ERROR) return {};
        if (loai == IMAGE_DESC_RECORD_TYPE) return anhDau(g, trong, canh);
        if (loai != EXTENSION_RECORD_TYPE) continue;
        int ma = 0;
        GifByteType* phan = nullptr;
        if (DGifGetExtension(g, &ma, &phan) == GIF_ERROR) return {};
        GraphicsControlBlock gcb;
        // phan[0] is the block's length and its data follows. A later control block replaces the
        // index of an earlier one.
        if (ma == GRAPHICS_EXT_FUNC_CODE && phan && DGifExtensionToGCB(phan[0], phan + 1, &gcb) == GIF_OK)
            trong = gcb.TransparentColor;
        // The remaining sub-blocks must be consumed before the next record can be read.
        while (phan)
            if (DGifGetExtensionNext(g, &phan) == GIF_ERROR) return {};
    }
    return {};
}

}  // namespace

QImage doc(const QByteArray& than, int canh) {
    Nguon s{than};
    int loi = 0;
    GifFileType* g = DGifOpen(&s, docVao, &loi);
    if (!g) return {};
    QImage anh = docDau(g, canh);
    DGifCloseFile(g, &loi);
    return anh;
}

}  // namespace GiaiMaGif

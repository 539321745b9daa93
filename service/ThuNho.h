#pragma once
// The centre square of a picture shrunk to an avatar while the picture is read: each pixel read
// is added into the box of the avatar pixel it falls in, so the picture itself is never held.
#include <QImage>

#include <vector>

class ThuNho {
public:
    // A picture `rong` × `cao`; its centre square, at most `canh` pixels across (never enlarged).
    // `batKyThuTu`: the pixels come in any order (the passes of an interlaced picture), and the
    // sums of the whole avatar are kept (16 bytes a pixel); otherwise rows come top to bottom
    // and only the sums of the avatar's current row are.
    ThuNho(int rong, int cao, int canh, bool batKyThuTu);

    // `n` pixels of row `y` from column `x`, one every `buoc` columns: RGBA, 8 bits a channel,
    // not premultiplied.
    void them(int y, int x, int buoc, const uchar* rgba, int n);

    // The avatar; what no pixel reached is transparent. 32 bits a pixel: premultiplied ARGB,
    // or RGB when every pixel is opaque.
    QImage anh();

private:
    void xong(int hang);

    int ra_;
    bool batKyThuTu_;
    std::vector<int> cot_, hang_;      // avatar column and row of each picture column and row; -1 outside
    std::vector<int> soCot_, soHang_;  // picture columns and rows in each avatar column and row
    std::vector<quint32> tong_;        // premultiplied sums, four a pixel
    int hangDang_ = -1;                // the avatar row being summed, rows in order
    QImage anh_;
};

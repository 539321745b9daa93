#pragma once
// What libwebp holds of a lossless WebP stream (a lossless picture, or the alpha plane of a lossy
// one) besides its pixels, and the width it keeps them at. It keeps the data of the stream's
// transforms and its map of Huffman groups to the end, and builds the tables of the groups before it
// decodes a pixel, some 12 to 21 kB each (every group the map's highest index reaches, or only
// those the map uses when that index passes 1,000 or the picture's pixels): a stream of a few
// hundred kB may ask for tens of thousands. A palette of 16 colours or fewer packs 2 to 8 pixels
// into one. The stream's headers are read here, its transforms and group map decoded only as far
// as needed to count.
#include <cstddef>
#include <cstdint>
#include <optional>

namespace NhomWebp {

struct BoNho {
    int rongMa = 0;        // the width of the pixels libwebp keeps, packed by a small palette
    long long phu = 0;     // the transforms' data and the group map, in bytes
    long long nhom = 0;    // the groups' tables, in bytes
    bool motByte = false;  // an alpha plane libwebp keeps a byte a pixel, not 4
};

// For the stream `d` of `n` bytes, for a picture of `rong` × `cao`; `coDau`: the stream starts
// with its own header (a lossless picture), not so an alpha plane. None when the stream cannot be
// read.
std::optional<BoNho> doc(const uint8_t* d, size_t n, int rong, int cao, bool coDau);

}  // namespace NhomWebp

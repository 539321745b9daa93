#pragma once
// How many Huffman groups a lossless WebP stream (a lossless picture, or the alpha plane of a lossy
// one) makes libwebp build: it builds the tables of the groups before it decodes a pixel, some 12
// to 20 kB each (every group the map's highest index reaches, or only those the map uses when
// that index passes 1,000 or the picture's pixels), and a stream of a few hundred kB may ask for
// tens of thousands. The stream's headers are read here, its transforms and group map decoded
// only as far as needed to count.
#include <cstddef>
#include <cstdint>

namespace NhomWebp {

// The bytes libwebp would hold for the groups of the stream `d` of `n` bytes, for a picture of
// `rong` × `cao`; `coDau`: the stream starts with its own header (a lossless picture), not so an
// alpha plane. -1 when the stream cannot be read.
long long boNho(const uint8_t* d, size_t n, int rong, int cao, bool coDau);

}  // namespace NhomWebp

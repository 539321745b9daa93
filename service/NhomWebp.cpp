#include "service/NhomWebp.h"

#include <algorithm>
#include <array>
#include <vector>

namespace NhomWebp {

namespace {

// Bits are read from the lowest of each byte up.
struct Bit {
    const uint8_t* d;
    size_t n;
    size_t vt = 0;
    bool loi = false;

    uint32_t doc(int k) {
        uint32_t v = 0;
        for (int i = 0; i < k; ++i, ++vt) {
            if (vt / 8 >= n) {
                loi = true;
                return 0;
            }
            v |= uint32_t((d[vt / 8] >> (vt % 8)) & 1) << i;
        }
        return v;
    }
};

// A canonical Huffman code, decoded a bit at a time (the codes read here are small).
struct Ma {
    std::array<int, 16> dem{};
    std::vector<int> kyHieu;  // by length, then value

    bool lap(const std::vector<int>& dai) {
        dem.fill(0);
        kyHieu.clear();
        for (int l = 1; l < 16; ++l)
            for (size_t s = 0; s < dai.size(); ++s)
                if (dai[s] == l) {
                    ++dem[size_t(l)];
                    kyHieu.push_back(int(s));
                }
        return !kyHieu.empty();
    }
    int giai(Bit& b) const {
        if (kyHieu.size() == 1) return kyHieu[0];
        int ma = 0, dau = 0, chiSo = 0;
        for (int l = 1; l < 16; ++l) {
            ma |= int(b.doc(1));
            if (b.loi) return -1;
            const int c = dem[size_t(l)];
            if (ma - dau < c) return kyHieu[size_t(chiSo + ma - dau)];
            chiSo += c;
            dau = (dau + c) << 1;
            ma <<= 1;
        }
        return -1;
    }
};

bool docMa(Bit& b, int bangChu, Ma& ra) {
    std::vector<int> dai(size_t(bangChu), 0);
    if (b.doc(1)) {
        const int so = int(b.doc(1)) + 1;
        // A symbol past the alphabet (only the distance alphabet, of 40, has such) is ignored, as
        // libwebp does; a code left with none fails.
        const int s0 = int(b.doc(b.doc(1) ? 8 : 1));
        if (s0 < bangChu) dai[size_t(s0)] = 1;
        if (so == 2) {
            const int s1 = int(b.doc(8));
            if (s1 < bangChu) dai[size_t(s1)] = 1;
        }
        return !b.loi && ra.lap(dai);
    }
    static constexpr int thuTu[19] = {17, 18, 0, 1, 2, 3, 4, 5, 16, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15};
    std::vector<int> daiMa(19, 0);
    const int soMa = int(b.doc(4)) + 4;
    for (int i = 0; i < soMa; ++i) daiMa[size_t(thuTu[i])] = int(b.doc(3));
    Ma maDai;
    if (b.loi || !maDai.lap(daiMa)) return false;
    int toiDa = bangChu;
    if (b.doc(1)) {
        toiDa = 2 + int(b.doc(2 + 2 * int(b.doc(3))));
        if (toiDa > bangChu) return false;
    }
    int truoc = 8;
    for (int s = 0; s < bangChu && toiDa-- > 0;) {
        const int c = maDai.giai(b);
        if (c < 0) return false;
        if (c < 16) {
            dai[size_t(s++)] = c;
            if (c) truoc = c;
            continue;
        }
        const int lap = int(b.doc(c == 16 ? 2 : c == 17 ? 3 : 7)) + (c == 18 ? 11 : 3);
        if (s + lap > bangChu) return false;
        std::fill(dai.begin() + s, dai.begin() + s + lap, c == 16 ? truoc : 0);
        s += lap;
    }
    return !b.loi && ra.lap(dai);
}

int nho(int co, int bit) {
    return (co + (1 << bit) - 1) >> bit;
}

int doDai(Bit& b, int k) {
    if (k < 4) return k + 1;
    const int them = (k - 2) >> 1;
    return ((2 + (k & 1)) << them) + int(b.doc(them)) + 1;
}

// A stream that is no level of its own (a transform's data, the group map): decoded through its
// one group of codes. `nhomDung` gets the groups the pixels name; back references only repeat
// earlier pixels and the colour cache earlier pixels or 0, so the literals tell them.
bool anhCon(Bit& b, int rong, int cao, std::vector<bool>* nhomDung) {
    int bitCache = 0;
    if (b.doc(1)) {
        bitCache = int(b.doc(4));
        if (bitCache < 1 || bitCache > 11) return false;
    }
    const int cache = bitCache ? 1 << bitCache : 0;
    Ma ma[5];
    const int bang[5] = {256 + 24 + cache, 256, 256, 256, 40};
    for (int i = 0; i < 5; ++i)
        if (!docMa(b, bang[i], ma[i])) return false;
    const long long tong = (long long)rong * cao;
    for (long long vt = 0; vt < tong;) {
        const int g = ma[0].giai(b);
        if (g < 0) return false;
        if (g < 256) {
            const int r = ma[1].giai(b);
            if (r < 0 || ma[2].giai(b) < 0 || ma[3].giai(b) < 0) return false;
            if (nhomDung) (*nhomDung)[size_t(r << 8 | g)] = true;
            ++vt;
        } else if (g < 280) {
            const int dai = doDai(b, g - 256);
            const int k = ma[4].giai(b);
            if (k < 0) return false;
            doDai(b, k);
            vt += dai;
        } else {
            if (nhomDung) (*nhomDung)[0] = true;
            ++vt;
        }
        if (b.loi) return false;
    }
    return true;
}

// Whether the red, blue and alpha codes (the second to fourth of each group) of all `soNhom`
// groups are of one symbol.
bool motKyHieu(Bit& b, long long soNhom) {
    const int bang[5] = {256 + 24, 256, 256, 256, 40};
    for (long long g = 0; g < soNhom; ++g)
        for (int i = 0; i < 5; ++i) {
            Ma ma;
            if (!docMa(b, bang[i], ma)) return false;
            if (i >= 1 && i <= 3 && ma.kyHieu.size() != 1) return false;
        }
    return true;
}

}  // namespace

std::optional<BoNho> doc(const uint8_t* d, size_t n, int rong, int cao, bool coDau) {
    Bit b{d, n};
    if (coDau) {
        if (n < 5 || d[0] != 0x2f) return {};
        b.vt = 8;
        rong = int(b.doc(14)) + 1;
        cao = int(b.doc(14)) + 1;
        b.doc(1);
        if (b.doc(3) != 0) return {};
    }
    BoNho ra;
    ra.rongMa = rong;
    int daCo = 0;
    while (b.doc(1)) {
        const int loai = int(b.doc(2));
        if (daCo & (1 << loai)) return {};
        daCo |= 1 << loai;
        if (loai == 0 || loai == 1) {
            const int bit = int(b.doc(3)) + 2;
            if (!anhCon(b, nho(ra.rongMa, bit), nho(cao, bit), nullptr)) return {};
            ra.phu += 4LL * nho(ra.rongMa, bit) * nho(cao, bit);
        } else if (loai == 3) {
            const int mau = int(b.doc(8)) + 1;
            if (!anhCon(b, mau, 1, nullptr)) return {};
            // The palette, then spread to 256 entries.
            ra.phu += 4LL * mau + 4 * 256;
            ra.rongMa = nho(ra.rongMa, mau > 16 ? 0 : mau > 4 ? 1 : mau > 2 ? 2 : 3);
        }
        if (b.loi) return {};
    }
    int bitCache = 0;
    if (b.doc(1)) {
        bitCache = int(b.doc(4));
        if (bitCache < 1 || bitCache > 11) return {};
    }
    long long soNhom = 1, toiDa = 1, banDo = 0;
    if (b.doc(1)) {
        const int bit = int(b.doc(3)) + 2;
        std::vector<bool> dung(1 << 16, false);
        if (!anhCon(b, nho(ra.rongMa, bit), nho(cao, bit), &dung)) return {};
        ra.phu += 4LL * nho(ra.rongMa, bit) * nho(cao, bit);
        toiDa = std::max<long long>(std::find(dung.rbegin(), dung.rend(), true).base() - dung.begin(), 1);
        soNhom = toiDa;
        // Past 1,000 groups or past the picture's pixels, libwebp builds only the groups the map
        // names, through a table from each index to its place (4 bytes an index).
        if (toiDa > 1000 || toiDa > (long long)ra.rongMa * cao) {
            soNhom = std::count(dung.begin(), dung.end(), true);
            banDo = toiDa * 4;
        }
    }
    if (b.loi) return {};
    // libwebp's table entries for one group (4 bytes each), by the colour cache's bits, and the
    // group's own record.
    static constexpr int bang[12] = {654, 656, 658, 662, 670, 686, 718, 782, 910, 1166, 1678, 2702};
    ra.nhom = soNhom * ((2300 + bang[bitCache]) * 4 + 568) + banDo;
    // An alpha plane of a palette alone is kept a byte a pixel when no group codes its red, blue
    // or alpha (all of one symbol); every group is read here, also those libwebp skips.
    ra.motByte = !coDau && daCo == 1 << 3 && bitCache == 0 && motKyHieu(b, toiDa);
    return ra;
}

}  // namespace NhomWebp

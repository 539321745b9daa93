/*
 * Tells home addresses from others by comparing their leading bits with fixed ranges.
 * laDiaChiNha() unpacks the socket address for the IPv4 or IPv6 test.
 */
#include "lanserver/DiaChiNha.h"

#include <netinet/in.h>

#include <cstring>

bool laIPv4Nha(quint32 ip) {
    return (ip >> 24) == 127         // loopback
           || (ip >> 24) == 10       // 10/8
           || (ip >> 20) == 0xAC1    // 172.16/12
           || (ip >> 16) == 0xC0A8   // 192.168/16
           || (ip >> 16) == 0xA9FE;  // link-local 169.254/16
}

bool laIPv6Nha(const quint8 (&b)[16]) {
    bool dauRong = true;  // the first ten bytes are zero
    for (int i = 0; i < 10; ++i) dauRong = dauRong && b[i] == 0;
    // A socket serving both families reports IPv4 peers in this mapped form, such as
    // ::ffff:192.168.1.5.
    if (dauRong && b[10] == 0xff && b[11] == 0xff)
        return laIPv4Nha(quint32(b[12]) << 24 | quint32(b[13]) << 16 | quint32(b[14]) << 8 | quint32(b[15]));
    if (dauRong && b[10] == 0 && b[11] == 0 && b[12] == 0 && b[13] == 0 && b[14] == 0 && b[15] == 1) return true;
    if (b[0] == 0xfe && (b[1] & 0xc0) == 0x80) return true;  // link-local fe80::/10
    return (b[0] & 0xfe) == 0xfc;                            // unique-local fc00::/7
}

// `diaChi` must point to storage as large as its family's structure, since that much is copied.
bool laDiaChiNha(const sockaddr* diaChi) {
    if (diaChi->sa_family == AF_INET) {
        sockaddr_in v4{};
        std::memcpy(&v4, diaChi, sizeof v4);
        return laIPv4Nha(ntohl(v4.sin_addr.s_addr));
    }
    if (diaChi->sa_family != AF_INET6) return false;
    sockaddr_in6 v6{};
    std::memcpy(&v6, diaChi, sizeof v6);
    quint8 b[16];
    std::memcpy(b, &v6.sin6_addr, sizeof b);
    return laIPv6Nha(b);
}

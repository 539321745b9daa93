#pragma once
// Which peers are on the home network: loopback, private, link-local and unique-local
// addresses (an IPv4-mapped IPv6 address counts as its IPv4 address).
#include <QtGlobal>

#include <sys/socket.h>

bool laIPv4Nha(quint32 ip);
bool laIPv6Nha(const quint8 (&b)[16]);
// A peer's address as accept() gives it; false for any other family.
bool laDiaChiNha(const sockaddr* diaChi);

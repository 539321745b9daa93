#pragma once
// The account snapshot's texts made fit to show, where they enter the program: names cut to
// one line's worth, bodies to a few thousand characters, times to what a time can be, each
// cleaned of controls (ChuNgoai). What is kept to be compared or opened (identifiers, links,
// the handle and the avatar's address) stays as the service sent it.
#include "service/ThongTin.h"

// The longest time text kept; any the readers accept is far shorter.
inline constexpr qsizetype lucToiDa = 64;

ThongTin gonThongTin(ThongTin tin);

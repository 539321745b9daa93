#pragma once
// The program's look in one include: the colours and palettes, the shipped images, the fonts,
// the symbol table, the framed shape; and the two things a view looks up in its widget tree:
// the colour scheme in force and the capture flag.
#include "ui/KyHieu.h"
#include "ui/MauSac.h"
#include "ui/CoChup.h"
#include "ui/KhoAnh.h"
#include "ui/PhongChu.h"
#include "ui/TimCheDo.h"
#include "ui/VeKhung.h"

#pragma once
// The entry point: chooses the mode from the first argument and runs the application; and the one
// place that knows the concrete Linux implementations the hub is built from.
#include "app/Khay.h"

#include <QStringList>

namespace App {

int main(int argc, char** argv);

// Whether the arguments (the program path first) select a capture or self-test mode.
bool laCheDoChup(const QStringList& thamSo);

// The hub's dependencies on this system: the Linux services and the local server on 3696.
Khay::PhuThuoc phuThuocMacDinh();

}  // namespace App

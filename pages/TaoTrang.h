#pragma once
// The one place that maps a page of the navigation model to its widget, shared by the main
// window of a normal launch and by the captures.
#include "pages/BoiCanhTrang.h"
#include "ui/DieuHuong.h"

#include <functional>

class Khay;
class QWidget;

// The page's widget; every page has one.
QWidget* taoTrang(Trang trang, const BoiCanhTrang& bc, QWidget* chua);

// The page factory of a window over `khay`: `bc` brings the window's own parts; the hub and the
// notification-settings action, from the hub's settings panels, are filled in here.
std::function<QWidget*(Trang trang, QWidget* chua)> nhaMayTrang(Khay& khay, BoiCanhTrang bc);

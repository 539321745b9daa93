#pragma once
// The one place that maps a page of the navigation model to its widget, shared by the main
// window of a normal launch and by the captures.
#include "pages/BoiCanhTrang.h"
#include "ui/DieuHuong.h"

class QWidget;

// The page's widget; every page has one.
QWidget* taoTrang(Trang trang, const BoiCanhTrang& bc, QWidget* chua);

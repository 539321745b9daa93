#pragma once
// Which colour scheme a view is drawn in, looked up in its widget tree.
#include "ui/MauSac.h"

class QWidget;

namespace GiaoDien {

// The colour scheme the widget is drawn in: the scheme service attached to its window
// (CheDoMau::ganVao) answers; a widget outside any such window is judged by the application
// palette.
CheDo cheDo(const QWidget* w);

}  // namespace GiaoDien

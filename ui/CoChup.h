#pragma once
// The capture flag: marks a widget tree as drawn for a capture.

class QWidget;

namespace GiaoDien {

// The capture flag: true when the widget or one of its ancestors was marked for a capture.
bool chupAnh(const QWidget* w);
void datChupAnh(QWidget* goc, bool bat);

}  // namespace GiaoDien

#pragma once
// A capture's output written to its file: the PNG of an image, the text of a report.
#include <QByteArray>
#include <QString>

#include <optional>

namespace GhiTep {

// Writes `du` to `duong` whole or not at all: a failed write leaves what was there. The error's
// description on failure.
std::optional<QString> ghi(const QByteArray& du, const QString& duong);

}  // namespace GhiTep

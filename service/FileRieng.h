#pragma once
// Files only their owner may read: created with mode 0600 before any byte is written, and
// replaced in one step so a reader never sees half a file.
#include <QByteArray>
#include <QString>

namespace FileRieng {

// True when the file now holds exactly `duLieu`.
bool ghi(const QString& duongDan, const QByteArray& duLieu);

}  // namespace FileRieng

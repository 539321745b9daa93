/*
 * Writes through QSaveFile, so the target is replaced only at commit.
 */
#include "capture/GhiTep.h"

#include <QSaveFile>

namespace GhiTep {

std::optional<QString> ghi(const QByteArray& du, const QString& duong) {
    QSaveFile f(duong);
    if (!f.open(QIODevice::WriteOnly)) return f.errorString();
    if (f.write(du) != du.size()) {
        // Copied before cancelling, so the write's own error is returned.
        const QString loi = f.errorString();
        f.cancelWriting();
        return loi;
    }
    if (!f.commit()) return f.errorString();
    return std::nullopt;
}

}  // namespace GhiTep

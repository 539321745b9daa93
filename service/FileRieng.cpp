/*
 * Writes the bytes to a new temporary file beside the target, flushes it, then renames it over the
 * target, so a failure before the rename leaves the old file untouched.
 */
#include "service/FileRieng.h"

#include "service/NhatKy.h"

#include <QFile>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace FileRieng {

bool ghi(const QString& duongDan, const QByteArray& duLieu) {
    const QByteArray dich = QFile::encodeName(duongDan);
    // Beside the target, because rename cannot cross file systems.
    QByteArray tam = dich + ".XXXXXX";
    // mkostemp creates the file 0600; the umask can only narrow that.
    const int fd = mkostemp(tam.data(), O_CLOEXEC);
    if (fd < 0) {
        qCWarning(nhatKyService) << "Private file: cannot create" << duongDan << qt_error_string(errno);
        return false;
    }
    bool ok = fchmod(fd, S_IRUSR | S_IWUSR) == 0;
    const char* p = duLieu.constData();
    qsizetype conLai = duLieu.size();
    while (ok && conLai > 0) {
        // A write may take fewer bytes than asked, so the loop offers the rest again.
        const ssize_t n = ::write(fd, p, size_t(conLai));
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) {
            ok = false;
            break;
        }
        p += n;
        conLai -= n;
    }
    ok = ok && fsync(fd) == 0;
    // close comes first in the expression, so the descriptor is released even after an earlier
    // failure.
    ok = (::close(fd) == 0) && ok;
    ok = ok && std::rename(tam.constData(), dich.constData()) == 0;
    if (!ok) qCWarning(nhatKyService) << "Private file: cannot write" << duongDan << qt_error_string(errno);
    if (!ok) ::unlink(tam.constData());
    return ok;
}

}  // namespace FileRieng

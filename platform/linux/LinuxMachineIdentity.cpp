#include "platform/linux/LinuxMachineIdentity.h"

#include "platform/Log.h"

#include <QDir>
#include <QFile>

namespace {

QByteArray readSmall(const QString& path) {
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly)) return {};
    return f.read(64 * 1024);
}

// One value in the shell-like syntax of os-release style files.
QString unquote(const QByteArray& raw) {
    const QByteArray v = raw.trimmed();
    QByteArray out;
    if (v.startsWith('\'')) {
        const qsizetype end = v.indexOf('\'', 1);
        out = v.mid(1, end < 0 ? -1 : end - 1);
    } else {
        const bool quoted = v.startsWith('"');
        for (qsizetype i = quoted ? 1 : 0; i < v.size(); ++i) {
            const char c = v.at(i);
            if (quoted && c == '"') break;
            if (c == '\\' && i + 1 < v.size()) {
                out += v.at(++i);
                continue;
            }
            out += c;
        }
    }
    return QString::fromUtf8(out).trimmed();
}

}  // namespace

LinuxMachineIdentity::LinuxMachineIdentity(QString root) : root_(std::move(root)) {}

QByteArray LinuxMachineIdentity::machineId() const {
    const QDir root(root_);
    for (const char* p : {"etc/machine-id", "var/lib/dbus/machine-id"}) {
        const QByteArray id = readSmall(root.filePath(QLatin1String(p))).trimmed();
        if (!id.isEmpty()) return id;
    }
    qCWarning(logPlatform) << "Machine identity: no machine id in" << root.filePath(QStringLiteral("etc/machine-id"));
    return {};
}

QString LinuxMachineIdentity::computerName() const {
    const QDir root(root_);
    const QString pretty = prettyHostname(readSmall(root.filePath(QStringLiteral("etc/machine-info"))));
    if (!pretty.isEmpty()) return pretty;
    return QString::fromUtf8(readSmall(root.filePath(QStringLiteral("proc/sys/kernel/hostname")))).trimmed();
}

QString LinuxMachineIdentity::prettyHostname(const QByteArray& machineInfo) {
    QString found;
    for (const QByteArray& line : machineInfo.split('\n')) {
        const QByteArray t = line.trimmed();
        if (t.startsWith("PRETTY_HOSTNAME=")) found = unquote(t.mid(int(sizeof("PRETTY_HOSTNAME=")) - 1));
    }
    return found;
}

#include "platform/linux/PhysicalInterface.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStringList>

namespace PhysicalInterface {

bool is(const QString& sysNet, const QString& name) {
    if (name.isEmpty() || name.contains(u'/') || name.startsWith(u'.')) return false;
    // Virtual interfaces that some drivers still hang off a device.
    static const QStringList virtualPrefixes = {
        QStringLiteral("lo"),     QStringLiteral("veth"),  QStringLiteral("docker"),    QStringLiteral("br-"),
        QStringLiteral("bridge"), QStringLiteral("virbr"), QStringLiteral("tun"),       QStringLiteral("tap"),
        QStringLiteral("vnet"),   QStringLiteral("vmnet"), QStringLiteral("vboxnet"),   QStringLiteral("ifb"),
        QStringLiteral("dummy"),  QStringLiteral("wg"),    QStringLiteral("tailscale"), QStringLiteral("zt"),
    };
    for (const QString& prefix : virtualPrefixes)
        if (name.startsWith(prefix)) return false;

    const QDir folder(sysNet + u'/' + name);
    // Cards have a backing device; bridges, bonds, VLANs, tunnels and virtual pairs do not.
    if (!QFileInfo::exists(folder.filePath(QStringLiteral("device")))) return false;
    if (QFileInfo::exists(folder.filePath(QStringLiteral("bridge")))) return false;
    // Wired and wireless cards both present themselves as Ethernet (type 1).
    QFile type(folder.filePath(QStringLiteral("type")));
    if (type.open(QIODevice::ReadOnly) && type.readAll().trimmed() != "1") return false;
    return true;
}

}  // namespace PhysicalInterface

/*
 * Extracts a four-character id from a sysfs file and finds a device's name by scanning a text list
 * in which a vendor's line starts in the first column, its devices follow behind one tab, and
 * lines behind two tabs are passed over.
 */
#include "platform/linux/PciIds.h"

#include "platform/linux/SysfsFile.h"

#include <QFile>

namespace PciIds {

QString id(const QString& path) {
    QString id = SysfsFile::textOf(path).toLower();
    if (id.startsWith(QLatin1String("0x"))) id = id.mid(2);
    return id.size() == 4 ? id : QString();
}

QString deviceName(const QString& usr, const QString& vendor, const QString& device) {
    if (vendor.isEmpty() || device.isEmpty()) return {};
    for (const char* list : {"/share/misc/pci.ids", "/share/hwdata/pci.ids"}) {
        QFile file(usr + QLatin1String(list));
        if (!file.open(QIODevice::ReadOnly)) continue;
        bool inVendor = false;
        while (!file.atEnd()) {
            const QByteArray line = file.readLine();
            if (line.startsWith('#') || line.trimmed().isEmpty()) continue;
            if (line[0] != '\t') {
                // The next unindented line ends the vendor's block, so this list lacks the device;
                // the loop over the lists goes on to the other one.
                if (inVendor) break;
                inVendor = line.startsWith(vendor.toLatin1() + ' ');
            } else if (inVendor && line.size() > 1 && line[1] != '\t' &&
                       line.mid(1).startsWith(device.toLatin1() + ' ')) {
                return QString::fromUtf8(line.mid(1 + device.size())).trimmed();
            }
        }
    }
    return {};
}

}  // namespace PciIds

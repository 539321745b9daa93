#pragma once
// Names of PCI devices from the system's PCI ID list, when one is installed.
#include <QString>

namespace PciIds {

// The four-digit hexadecimal id in a sysfs file such as "vendor" ("0x1002" gives "1002"); empty
// when the file holds no such id.
QString id(const QString& path);

// The device's name in the list under `usr` (/usr or a test's stand-in); empty when unknown.
QString deviceName(const QString& usr, const QString& vendor, const QString& device);

}  // namespace PciIds

#include "platform/linux/LinuxNetworkAddresses.h"

#include "platform/linux/PhysicalInterface.h"

#include <QFile>
#include <QHash>

#include <ifaddrs.h>
#include <net/if.h>
#include <netdb.h>
#include <netinet/in.h>
#include <sys/socket.h>

#include <limits>

LinuxNetworkAddresses::LinuxNetworkAddresses(QString routeFile, QString sysNet)
    : routeFile_(std::move(routeFile)), sysNet_(std::move(sysNet)) {}

QList<NetworkAddresses::Entry> LinuxNetworkAddresses::ipv4() const {
    QList<Entry> out;
    QHash<QString, bool> physical;
    ifaddrs* list = nullptr;
    if (getifaddrs(&list) != 0 || !list) return out;
    for (const ifaddrs* i = list; i; i = i->ifa_next) {
        if (!i->ifa_addr || i->ifa_addr->sa_family != AF_INET) continue;
        char host[NI_MAXHOST] = {};
        if (getnameinfo(i->ifa_addr, sizeof(sockaddr_in), host, sizeof host, nullptr, 0, NI_NUMERICHOST) != 0) continue;
        Entry e;
        e.interface = QString::fromUtf8(i->ifa_name);
        e.address = QString::fromLatin1(host);
        e.up = (i->ifa_flags & IFF_UP) != 0;
        e.loopback = (i->ifa_flags & IFF_LOOPBACK) != 0;
        auto card = physical.constFind(e.interface);
        if (card == physical.cend()) card = physical.insert(e.interface, PhysicalInterface::is(sysNet_, e.interface));
        e.physical = *card;
        out.append(e);
    }
    freeifaddrs(list);
    return out;
}

QString LinuxNetworkAddresses::defaultRouteInterface() const {
    QFile f(routeFile_);
    if (!f.open(QIODevice::ReadOnly)) return {};
    return defaultRouteIn(f.read(256 * 1024));
}

QString LinuxNetworkAddresses::defaultRouteIn(const QByteArray& routeTable) {
    constexpr unsigned routeUp = 0x1;
    QString best;
    qulonglong bestMetric = std::numeric_limits<qulonglong>::max();
    const QList<QByteArray> lines = routeTable.split('\n');
    // The first line names the columns.
    for (qsizetype n = 1; n < lines.size(); ++n) {
        const QList<QByteArray> f = lines.at(n).simplified().split(' ');
        if (f.size() < 8) continue;
        bool okFlags = false, okMetric = false;
        const unsigned flags = f.at(3).toUInt(&okFlags, 16);
        const qulonglong metric = f.at(6).toULongLong(&okMetric);
        if (f.at(1) != "00000000" || f.at(7) != "00000000" || !okFlags || !okMetric || !(flags & routeUp)) continue;
        if (best.isEmpty() || metric < bestMetric) {
            best = QString::fromUtf8(f.at(0));
            bestMetric = metric;
        }
    }
    return best;
}

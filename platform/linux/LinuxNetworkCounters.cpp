#include "platform/linux/LinuxNetworkCounters.h"

#include "platform/linux/PhysicalInterface.h"

#include <ifaddrs.h>
#include <linux/if_link.h>
#include <sys/socket.h>

#include <memory>
#include <utility>

LinuxNetworkCounters::LinuxNetworkCounters(QString sysNet) : sysNet_(std::move(sysNet)) {}

std::optional<std::vector<InterfaceCount>> LinuxNetworkCounters::read() {
    ifaddrs* list = nullptr;
    if (getifaddrs(&list) != 0 || list == nullptr) return std::nullopt;
    const std::unique_ptr<ifaddrs, decltype(&freeifaddrs)> owned(list, &freeifaddrs);

    std::vector<InterfaceCount> result;
    QHash<QString, bool> isCardNow;
    for (const ifaddrs* entry = list; entry != nullptr; entry = entry->ifa_next) {
        if (entry->ifa_name == nullptr || entry->ifa_addr == nullptr || entry->ifa_data == nullptr) continue;
        if (entry->ifa_addr->sa_family != AF_PACKET) continue;
        const QString name = QString::fromLocal8Bit(entry->ifa_name);
        const auto known = isCard_.constFind(name);
        const bool card = known != isCard_.cend() ? *known : PhysicalInterface::is(sysNet_, name);
        isCardNow.insert(name, card);
        if (!card) continue;
        // The link entries carry the 32-bit statistics record.
        const auto* stats = static_cast<const rtnl_link_stats*>(entry->ifa_data);
        result.push_back(InterfaceCount{name, stats->rx_bytes, stats->tx_bytes});
    }
    // Only the interfaces listed now are remembered, so one that goes and comes back is judged afresh.
    isCard_ = std::move(isCardNow);
    return result;
}

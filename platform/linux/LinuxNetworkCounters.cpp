#include "platform/linux/DemMangLinux.h"

#include "platform/linux/PhysicalInterface.h"

#include <ifaddrs.h>
#include <linux/if_link.h>
#include <sys/socket.h>

#include <memory>
#include <utility>

DemMangLinux::DemMangLinux(QString gocSys) : gocSys_(std::move(gocSys)) {}

std::optional<std::vector<DemGiaoDien>> DemMangLinux::doc() {
    ifaddrs* danhSach = nullptr;
    if (getifaddrs(&danhSach) != 0 || danhSach == nullptr) return std::nullopt;
    const std::unique_ptr<ifaddrs, decltype(&freeifaddrs)> giu(danhSach, &freeifaddrs);

    std::vector<DemGiaoDien> ketQua;
    QHash<QString, bool> laCardMoi;
    for (const ifaddrs* muc = danhSach; muc != nullptr; muc = muc->ifa_next) {
        if (muc->ifa_name == nullptr || muc->ifa_addr == nullptr || muc->ifa_data == nullptr) continue;
        if (muc->ifa_addr->sa_family != AF_PACKET) continue;
        const QString ten = QString::fromLocal8Bit(muc->ifa_name);
        const auto daBiet = laCard_.constFind(ten);
        const bool card = daBiet != laCard_.cend() ? *daBiet : PhysicalInterface::is(gocSys_, ten);
        laCardMoi.insert(ten, card);
        if (!card) continue;
        // The link entries carry the 32-bit statistics record.
        const auto* thongKe = static_cast<const rtnl_link_stats*>(muc->ifa_data);
        ketQua.push_back(DemGiaoDien{ten, thongKe->rx_bytes, thongKe->tx_bytes});
    }
    // Only the interfaces listed now are remembered, so one that goes and comes back is judged afresh.
    laCard_ = std::move(laCardMoi);
    return ketQua;
}

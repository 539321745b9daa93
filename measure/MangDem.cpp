#include "measure/MangDem.h"

MangDem::MangDem(NetworkCounters& nguon) : nguon_(nguon) {}

void MangDem::doc() {
    const std::optional<std::vector<InterfaceCount>> dem = nguon_.read();
    if (!dem) return;
    them(*dem, DongHo::now());
}

void MangDem::them(const std::vector<InterfaceCount>& dem, DongHo::time_point luc) {
    // Without time passing there is nothing to divide by; keep the earlier count as the base.
    if (lucTruoc_ && luc <= *lucTruoc_) return;

    quint64 vao = 0;
    quint64 ra = 0;
    QHash<QString, Truoc> moi;
    moi.reserve(qsizetype(dem.size()));
    for (const InterfaceCount& gd : dem) {
        const auto truoc = truoc_.constFind(gd.name);
        // Each interface is measured against its own earlier count, so one that appears, goes
        // away or wraps its counter spoils only its own share; a counter that went back gives 0.
        if (truoc != truoc_.cend()) {
            if (gd.received >= truoc->vao) vao += gd.received - truoc->vao;
            if (gd.sent >= truoc->ra) ra += gd.sent - truoc->ra;
        }
        moi.insert(gd.name, Truoc{gd.received, gd.sent});
    }
    if (lucTruoc_) {
        const double giay = std::chrono::duration<double>(luc - *lucTruoc_).count();
        vao_ = double(vao) / giay;
        ra_ = double(ra) / giay;
    }
    truoc_ = std::move(moi);
    lucTruoc_ = luc;
}

#include "lanserver/GheNgoi.h"

#include <algorithm>

GheNgoi::SucChua GheNgoi::theoGioiHan(long gioiHan, int soLuong, SucChua toiDa) {
    if (gioiHan <= 0) return toiDa;
    const long con = gioiHan - giuChuongTrinh - moiLuong * std::max(1, soLuong);
    // A room of a few at least: a newcomer that has not sent its request yet is the first to go
    // when the room overflows, so the room is the time a client has to send it.
    const long phong = std::max<long>(1, std::min<long>(std::max(con / 5, std::min<long>(4, con / 2)), toiDa.phong));
    const long ghe = std::max<long>(1, std::min<long>(con - phong, toiDa.ghe));
    return {int(ghe), int(phong)};
}

GheNgoi::GheNgoi(int toiDa, size_t soTay) : toiDa_(toiDa) {
    for (size_t i = 0; i < std::max<size_t>(1, soTay); ++i) dangDoc_.push_back(std::make_unique<DangDoc>());
}

bool GheNgoi::vao() {
    // Never above the cap, even for a moment: a close that sees a full house must be the one
    // that lets a waiting connection in.
    int n = dangMo_.load(std::memory_order_relaxed);
    while (n < toiDa_)
        if (dangMo_.compare_exchange_weak(n, n + 1, std::memory_order_acq_rel)) return true;
    return false;
}

bool GheNgoi::ra() {
    return dangMo_.fetch_sub(1, std::memory_order_acq_rel) >= toiDa_;
}

void GheNgoi::batDoc(size_t tay, quint64 id) {
    DangDoc& d = *dangDoc_[tay];
    const std::lock_guard khoa(d.khoa);
    d.id.push_back(id);
}

void GheNgoi::xongDoc(size_t tay, quint64 id) {
    DangDoc& d = *dangDoc_[tay];
    const std::lock_guard khoa(d.khoa);
    // Requests mostly come whole in the order their connections came: the search ends near
    // the front, and so does the erase.
    const auto it = std::lower_bound(d.id.begin(), d.id.end(), id);
    if (it != d.id.end() && *it == id) d.id.erase(it);
}

std::optional<std::pair<quint64, size_t>> GheNgoi::layCuNhat() {
    // Every hand's list is held at once (always in the same order), so the oldest found is
    // still there to be taken.
    std::vector<std::unique_lock<std::mutex>> khoa;
    khoa.reserve(dangDoc_.size());
    std::optional<std::pair<quint64, size_t>> chon;
    for (size_t i = 0; i < dangDoc_.size(); ++i) {
        khoa.emplace_back(dangDoc_[i]->khoa);
        const std::deque<quint64>& id = dangDoc_[i]->id;
        if (!id.empty() && (!chon || id.front() < chon->first)) chon.emplace(id.front(), i);
    }
    if (chon) dangDoc_[chon->second]->id.pop_front();
    return chon;
}

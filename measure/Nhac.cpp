#include "measure/Nhac.h"

#include <QStringList>

#include <array>

namespace {

// Players in polling order.
constexpr std::array<const char*, 2> apps{"Music", "Spotify"};

// The hub polls every fifth one-second tick; a timer that fires a little early must not make a
// poll fall just short of the interval and be skipped.
constexpr auto khoang = std::chrono::milliseconds(5000);
constexpr auto chenhLech = std::chrono::milliseconds(250);

}  // namespace

Nhac::Nhac(std::shared_ptr<MusicPlayers> players, DongHo dongHo)
    : players_(std::move(players)), dongHo_(std::move(dongHo)) {}

void Nhac::doc() {
    const auto bayGio = dongHo_();
    if (lanCuoi_ && bayGio - *lanCuoi_ < khoang - chenhLech) return;
    lanCuoi_ = bayGio;

    std::optional<Bai> bai;
    for (const char* ten : apps) {
        const QString app = QString::fromLatin1(ten);
        if (!players_->isRunning(app)) continue;
        const QStringList manh = players_->trackReply(app).split(QLatin1Char('|'));
        if (manh.size() == 3 && !manh[0].isEmpty()) {
            bai = Bai{manh[0], manh[1], manh[2] == QLatin1String("1"), app};
            break;
        }
    }
    const std::lock_guard khoa(khoa_);
    hienTai_ = std::move(bai);
}

bool Nhac::lenh(const QString& lenh) {
    const auto bai = hienTai();
    if (!bai) return false;
    MusicPlayers::Lenh viec = MusicPlayers::Lenh::PlayPause;
    if (lenh == QLatin1String("next")) viec = MusicPlayers::Lenh::Next;
    else if (lenh == QLatin1String("prev")) viec = MusicPlayers::Lenh::Previous;
    return players_->send(bai->app, viec);
}

std::optional<QJsonObject> Nhac::json() const {
    const auto bai = hienTai();
    if (!bai) return std::nullopt;
    return QJsonObject{{"ten", bai->ten}, {"caSi", bai->caSi}, {"dangPhat", bai->dangPhat}};
}

std::optional<Nhac::Bai> Nhac::hienTai() const {
    const std::lock_guard khoa(khoa_);
    return hienTai_;
}

#include "measure/Nhac.h"

#include "core/ViecCham.h"
#include "measure/NhatKy.h"

#include <QFuture>
#include <QtConcurrent/QtConcurrentRun>
#include <QCoro/QCoroFuture>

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

std::optional<Nhac::Bai> Nhac::hoi(MusicPlayers& players) {
    for (const char* ten : apps) {
        const QString app = QString::fromLatin1(ten);
        if (!players.isRunning(app)) continue;
        const std::optional<MusicTrack> bai = players.currentTrack(app);
        if (bai && !bai->title.isEmpty()) return Bai{bai->title, bai->artist, bai->playing, app};
    }
    return std::nullopt;
}

bool Nhac::batTruoc() {
    if (chung_->dangDoc) return false;
    const auto bayGio = dongHo_();
    if (lanCuoi_ && bayGio - *lanCuoi_ < khoang - chenhLech) return false;
    lanCuoi_ = bayGio;
    chung_->dangDoc = true;
    truoc_.bat(ViecCham::ho(), [players = players_]() -> std::optional<Bai> {
        try {
            return hoi(*players);
        } catch (...) {
            qCWarning(nhatKyMeasure) << "Music: asking the players failed";
            return std::nullopt;
        }
    });
    return true;
}

bool Nhac::boTruoc() {
    if (!truoc_.boKetQua()) return false;
    chung_->dangDoc = false;
    // The forgotten question does not count towards the interval.
    lanCuoi_.reset();
    return true;
}

QCoro::Task<void> Nhac::doc() {
    if (!truoc_.daBat() && !batTruoc()) co_return;
    // Only this copy is used once the wait has begun.
    const std::shared_ptr<Chung> chung = chung_;
    // Named, not a temporary of the co_await: the compiler would destroy the latter twice.
    auto cho = truoc_.lay();
    std::optional<Bai> bai = co_await cho;
    chung->dangDoc = false;
    const std::lock_guard khoa(chung->khoa);
    chung->hienTai = std::move(bai);
}

QCoro::Task<bool> Nhac::lenh(QString lenh) {
    const std::optional<Bai> bai = hienTai();
    if (!bai) {
        qCDebug(nhatKyMeasure) << "Music: no player for the command" << lenh;
        co_return false;
    }
    MusicPlayers::Command viec = MusicPlayers::Command::PlayPause;
    if (lenh == QLatin1String("next"))
        viec = MusicPlayers::Command::Next;
    else if (lenh == QLatin1String("prev"))
        viec = MusicPlayers::Command::Previous;
    QFuture<bool> gui = QtConcurrent::run(ViecCham::ho(), [players = players_, app = bai->app, viec] {
        try {
            return players->send(app, viec);
        } catch (...) {
            qCWarning(nhatKyMeasure) << "Music: sending the command failed";
            return false;
        }
    });
    const bool ok = co_await gui;
    if (!ok) qCInfo(nhatKyMeasure) << "Music:" << bai->app << "did not take the command" << lenh;
    co_return ok;
}

std::optional<QJsonObject> Nhac::json() const {
    const auto bai = hienTai();
    if (!bai) return std::nullopt;
    return QJsonObject{{"ten", bai->ten}, {"caSi", bai->caSi}, {"dangPhat", bai->dangPhat}};
}

std::optional<Nhac::Bai> Nhac::hienTai() const {
    const std::lock_guard khoa(chung_->khoa);
    return chung_->hienTai;
}

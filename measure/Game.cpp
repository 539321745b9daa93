/*
 * Keeps at most one game run, held in chung_ so that a waiting poll can finish without the Game.
 * batTruoc() marks a poll as running and sends nhin() to a worker, which sees only copies; quet()
 * awaits that answer, ends the run if its process has gone, then lets nhanDien() judge the
 * frontmost application. The dangQuet flag spans the start of a look to its use in quet() or its
 * dropping in boTruoc(), so looks do not overlap.
 */
#include "measure/Game.h"

#include "core/ChayTruoc.h"
#include "core/ViecCham.h"
#include "measure/NhatKy.h"

#include <QHash>

namespace {

// Known games by identifier. Look-ups are exact and case-sensitive.
const QHash<QString, QString>& bietTen() {
    // Built on the first call and then shared, so the iterators nhanDien() compares belong to one
    // table.
    static const QHash<QString, QString> bang{
        {"com.riotgames.LeagueofLegends.GameClient", QString::fromUtf8("Liên Minh Huyền Thoại")},
        {"com.riotgames.leagueoflegends", QString::fromUtf8("Liên Minh Huyền Thoại")},
        {"com.miHoYo.GenshinImpact", "Genshin Impact"},
        {"com.HoYoverse.hkrpgoversea", "Honkai: Star Rail"},
        {"com.HoYoverse.ZenlessZoneZero", "Zenless Zone Zero"},
        {"com.mojang.minecraft", "Minecraft"},
        {"net.minecraft.launcher", "Minecraft"},
        {"com.valvesoftware.dota2", "Dota 2"},
        {"com.valvesoftware.cs2", "Counter-Strike 2"},
        {"com.supergiantgames.hades", "Hades"},
        {"com.supergiantgames.hades2", "Hades II"},
        {"com.larian.bg3", "Baldur's Gate 3"},
        {"com.capcom.re4", "Resident Evil 4"},
        {"com.cdprojektred.cyberpunk2077", "Cyberpunk 2077"},
        {"com.aspyr.civ6", "Civilization VI"},
        {"com.chucklefish.stardewvalley", "Stardew Valley"},
        {"com.kurogame.wutheringwaves", "Wuthering Waves"},
        {"com.feralinteractive.totalwarwarhammer3", "Total War: Warhammer III"},
        {"com.innersloth.amongus", "Among Us"},
        {"com.roblox.RobloxPlayer", "Roblox"},
        {"com.ea.fc25", "EA FC 25"},
        {"com.apple.Arcade", "Apple Arcade"},
    };
    return bang;
}

// Last path component; Windows paths (Wine) use backslashes.
QString tenTep(const QString& duongDan) {
    // Both separators end up as slashes, and trailing ones go first so that a bundle folder still
    // yields its name: "/Applications/Hades.app/" gives "Hades.app". Without any slash
    // lastIndexOf() is -1 and the whole string is returned.
    QString p = duongDan;
    p.replace(QLatin1Char('\\'), QLatin1Char('/'));
    while (p.size() > 1 && p.endsWith(QLatin1Char('/'))) p.chop(1);
    return p.mid(p.lastIndexOf(QLatin1Char('/')) + 1);
}

}  // namespace

Game::Game(std::shared_ptr<RunningApps> apps, std::function<QDateTime()> bayGio)
    : apps_(std::move(apps)), bayGio_(std::move(bayGio)) {}

Game::Nhin Game::nhin(RunningApps& apps, std::optional<qint32> pid) {
    Nhin n;
    if (pid) {
        const auto app = apps.byPid(*pid);
        n.conChoi = app && !app->terminated;
        // A live run needs no frontmost application, so that second look is saved. When the
        // process has gone, the same pass goes on to it, and one poll can end a run and start the
        // next.
        if (n.conChoi) return n;
    }
    n.truoc = apps.frontmost();
    return n;
}

bool Game::batTruoc() {
    if (chung_->dangQuet) return false;
    const std::shared_ptr<RunningApps> apps = apps_;
    // The pid is copied here on the owner's thread; the worker must not touch chung_, which has no
    // lock.
    const std::optional<qint32> pid = chung_->dangChoi ? std::optional<qint32>(chung_->dangChoi->pid) : std::nullopt;
    chung_->dangQuet = true;
    truoc_.bat(ViecCham::ho(), [apps, pid]() -> Nhin {
        try {
            return nhin(*apps, pid);
        } catch (...) {
            // Nothing could be read: the game run goes on, and no new one starts.
            qCWarning(nhatKyMeasure) << "Game: reading the running applications failed";
            // With a run in progress this reports its process as still alive, so quet() leaves the
            // run alone.
            return Nhin{pid.has_value(), std::nullopt};
        }
    });
    return true;
}

bool Game::boTruoc() {
    if (!truoc_.boKetQua()) return false;
    // No quet() will consume the dropped answer, so the flag has to be cleared here or batTruoc()
    // would refuse from then on.
    chung_->dangQuet = false;
    return true;
}

QCoro::Task<bool> Game::quet() {
    if (!truoc_.daBat() && !batTruoc()) co_return false;
    // Only these copies are used once the wait has begun.
    const std::shared_ptr<Chung> chung = chung_;
    const std::function<QDateTime()> bayGio = bayGio_;
    // Named, not a temporary of the co_await: the compiler would destroy the latter twice.
    auto cho = truoc_.lay();
    const Nhin thay = co_await cho;
    chung->dangQuet = false;

    // Remembers that a run ended, so the early returns below still report the change when no new
    // game takes its place.
    bool doi = false;
    if (chung->dangChoi && !thay.conChoi) {
        chung->dangChoi.reset();
        doi = true;
    }
    if (chung->dangChoi || !thay.truoc) co_return doi;
    // The run starts at the time the poll noticed it, not when the process was launched.
    auto phien = nhanDien(*thay.truoc, bayGio());
    if (!phien) co_return doi;
    chung->dangChoi = std::move(phien);
    co_return true;
}

std::optional<Game::Phien> Game::nhanDien(const RunningApp& app, const QDateTime& luc) {
    if (app.bundleId.isEmpty() || app.bundlePath.isEmpty()) return std::nullopt;
    const QString exe = tenTep(app.bundlePath);

    QString ten;
    const auto biet = bietTen().constFind(app.bundleId);
    if (biet != bietTen().constEnd()) {
        ten = *biet;
    } else {
        const QString loai = app.category.value_or(QString());
        const QString duong = app.bundlePath.toLower();
        // Applications missing from the table count as games by category or by install path. The
        // path was lowercased, so "SteamApps" matches too, while the category test stays
        // case-sensitive.
        const bool laGame =
            (loai.startsWith(QLatin1String("public.app-category.")) && loai.contains(QLatin1String("games"))) ||
            duong.contains(QLatin1String("steamapps")) || duong.contains(QLatin1String("epic games")) ||
            duong.contains(QLatin1String("crossover"));
        if (!laGame) return std::nullopt;
        if (app.displayName)
            ten = *app.displayName;
        else if (app.bundleName)
            ten = *app.bundleName;
        else if (!app.localizedName.isEmpty())
            ten = app.localizedName;
        else
            ten = exe;
    }
    return Phien{ten, exe, luc, app.pid};
}

std::optional<QJsonObject> Game::json() const {
    const std::optional<Phien>& phien = chung_->dangChoi;
    if (!phien) return std::nullopt;
    // ISODate writes whole seconds and, for UTC, a closing "Z".
    const QString batDau = phien->batDau.toUTC().toString(Qt::ISODate);
    return QJsonObject{{"ten", phien->ten}, {"exe", phien->exe}, {"batDau", batDau}};
}

#include "measure/Game.h"

#include <QHash>

namespace {

// Known games by identifier. Look-ups are exact and case-sensitive.
const QHash<QString, QString>& bietTen() {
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
    QString p = duongDan;
    p.replace(QLatin1Char('\\'), QLatin1Char('/'));
    while (p.size() > 1 && p.endsWith(QLatin1Char('/'))) p.chop(1);
    return p.mid(p.lastIndexOf(QLatin1Char('/')) + 1);
}

}  // namespace

Game::Game(std::shared_ptr<RunningApps> apps, std::function<QDateTime()> bayGio)
    : apps_(std::move(apps)), bayGio_(std::move(bayGio)) {}

bool Game::quet() {
    bool doi = false;
    if (dangChoi_) {
        const auto app = apps_->byPid(dangChoi_->pid);
        if (!app || app->terminated) {
            dangChoi_.reset();
            doi = true;
        }
    }
    if (dangChoi_) return doi;

    const auto truoc = apps_->frontmost();
    if (!truoc) return doi;
    auto phien = nhanDien(*truoc);
    if (!phien) return doi;
    dangChoi_ = std::move(phien);
    return true;
}

std::optional<Game::Phien> Game::nhanDien(const RunningApp& app) const {
    if (app.bundleId.isEmpty() || app.bundlePath.isEmpty()) return std::nullopt;
    const QString exe = tenTep(app.bundlePath);

    QString ten;
    const auto biet = bietTen().constFind(app.bundleId);
    if (biet != bietTen().constEnd()) {
        ten = *biet;
    } else {
        const QString loai = app.category.value_or(QString());
        const QString duong = app.bundlePath.toLower();
        const bool laGame = (loai.startsWith(QLatin1String("public.app-category.")) && loai.contains(QLatin1String("games")))
                            || duong.contains(QLatin1String("steamapps")) || duong.contains(QLatin1String("epic games"))
                            || duong.contains(QLatin1String("crossover"));
        if (!laGame) return std::nullopt;
        if (app.displayName) ten = *app.displayName;
        else if (app.bundleName) ten = *app.bundleName;
        else if (!app.localizedName.isEmpty()) ten = app.localizedName;
        else ten = exe;
    }
    return Phien{ten, exe, bayGio_(), app.pid};
}

std::optional<QJsonObject> Game::json() const {
    if (!dangChoi_) return std::nullopt;
    // ISODate writes whole seconds and, for UTC, a closing "Z".
    const QString batDau = dangChoi_->batDau.toUTC().toString(Qt::ISODate);
    return QJsonObject{{"ten", dangChoi_->ten}, {"exe", dangChoi_->exe}, {"batDau", batDau}};
}

#pragma once
// Music players answering from a table: a player with a reply is running; an absent one is not.
#include "platform/MusicPlayers.h"

#include <QHash>
#include <QList>
#include <QPair>

#include <atomic>
#include <mutex>

class FakeMusicPlayers : public MusicPlayers {
public:
    QHash<QString, QString> tra;            // app -> track reply ("LOI" for a failing script)
    QHash<QString, bool> lenhDuoc;          // app -> whether commands succeed (default true)
    QList<QPair<QString, Lenh>> daGui;      // commands sent
    std::atomic<int> soLanHoi = 0;          // track questions asked

    bool isRunning(const QString& app) override { return tra.contains(app); }
    QString trackReply(const QString& app) override {
        ++soLanHoi;
        return tra.value(app, QStringLiteral("LOI"));
    }
    bool send(const QString& app, Lenh lenh) override {
        const std::lock_guard k(khoa);
        daGui.append({app, lenh});
        return tra.contains(app) && lenhDuoc.value(app, true);
    }

    std::mutex khoa;
};

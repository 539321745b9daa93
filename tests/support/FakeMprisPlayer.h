#pragma once
// A music player on the test's private session bus, speaking just enough MPRIS
// (Properties.GetAll of the Player interface and the transport methods). It answers from a
// thread of its own, so a caller that blocks on the bus does not stall it.
#include <QString>
#include <QStringList>

#include <memory>

class FakeMprisPlayer {
public:
    // Takes the bus name "org.mpris.MediaPlayer2." + `ten`.
    explicit FakeMprisPlayer(const QString& ten);
    ~FakeMprisPlayer();

    bool ok() const;
    void datBai(const QString& tenBai, const QStringList& caSi, const QString& trangThai);
    // Answers only after `ms` milliseconds (a hung player).
    void treo(int ms);
    // Methods called on the Player interface, in order.
    QStringList goi() const;

    struct Trong;

private:
    std::unique_ptr<Trong> d;
};

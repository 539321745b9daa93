#pragma once
// A music player on the test's private session bus, speaking just enough MPRIS
// (Properties.GetAll of the Player interface and the transport methods). It answers from a
// thread of its own, so a caller that blocks on the bus does not stall it.
#include <QString>
#include <QStringList>

#include <memory>

class FakeMprisPlayer {
public:
    // Takes the bus name "org.mpris.MediaPlayer2." + `name`.
    explicit FakeMprisPlayer(const QString& name);
    ~FakeMprisPlayer();

    bool ok() const;
    void setTrack(const QString& title, const QStringList& artists, const QString& status);
    // Answers only after `ms` milliseconds (a hung player).
    void hang(int ms);
    // Methods called on the Player interface, in order.
    QStringList calls() const;

    struct Private;

private:
    std::unique_ptr<Private> d_;
};

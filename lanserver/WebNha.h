#pragma once
// The small HTTP server from which the display on the home network polls the latest reading
// and through which it sends a music command. It listens and serves on threads of its own.
//
// Wiring, as the hub does it: publish each reading, game and music dictionary whole into a
// BanSao holder on the main thread, and give the server providers that return the holder's
// current value; the server never touches an object of the main thread.
#include "core/SoDo.h"

#include <QHostAddress>
#include <QJsonObject>
#include <QObject>
#include <QString>
#include <QCoro/QCoroTask>

#include <functional>
#include <memory>
#include <optional>

class WebNha : public QObject {
    Q_OBJECT
public:
    struct NguonDuLieu {
        // Called on the server's thread, possibly for several connections at once: each must
        // return a value the main thread will not change afterwards. nullptr means none.
        std::function<std::shared_ptr<const SoDo>()> laySoDo;
        std::function<std::shared_ptr<const QJsonObject>()> layGame;
        std::function<std::shared_ptr<const QJsonObject>()> layNhac;
        // Carries out a music command ("next", "prev", ...); the task's result is true when it
        // was done. Called on the thread that built the WebNha (the main thread in the program),
        // never on the server's: the server queues the call there and answers once the task has
        // finished. The task must not block that thread while the player answers.
        std::function<QCoro::Task<bool>(const QString&)> lenh;
    };

    struct CauHinh {
        QHostAddress diaChi = QHostAddress::Any;
        quint16 cong = 3696;  // 0 picks a free port (tests)
        // A connection must have sent its whole request (and got its music command carried
        // out) within this time, or it is dropped without a reply.
        int hanMs = 5000;
        // A client that stops sending before the blank line that ends its headers is answered
        // after this quiet time, taking what came as the whole request.
        int imMs = 200;
        // Connections served at once. When all are taken, a new one is still accepted and the
        // one that has waited longest without sending its whole request is dropped to make room
        // (what it has sent is read first: one whose request has come is answered instead).
        int toiDaKetNoi = 512;
        // Accepted connections that may wait for a place. Beyond this, the oldest waiting one that
        // has sent nothing is closed at once (else the oldest), so a flood holds few descriptors.
        int toiDaCho = 128;
        // Threads that serve connections; each accepts its own from the one listening socket.
        int soLuong = 2;

        // Shrinks the places and the waiting room, as set, to what a process allowed `gioiHan` open
        // files (0: no limit known) can spare with `soLuong` threads, so that the server never
        // takes what the rest of the program needs. Call once the rest is set.
        void vuaGioiHan(long gioiHan);
    };

    // Largest request (headers and body) the server reads.
    static constexpr qsizetype toiDaByte = 65536;

    WebNha(QString ten, QString phienBan, NguonDuLieu nguon, CauHinh cauHinh, QObject* parent = nullptr);
    ~WebNha() override;

    // Starts listening; a failure is kept in loi(). Call on the thread that built the WebNha.
    void bat();
    // Drops a failed (or never started) listener and starts again; a healthy one is left alone.
    void thuLai();

    // The listener's error text, absent while it serves. Safe from any thread.
    std::optional<QString> loi() const;
    // The port being listened on; 0 when not listening.
    quint16 cong() const;

    // Whether a peer may talk to the server: loopback, private, link-local and unique-local
    // addresses only (an IPv4-mapped IPv6 address counts as its IPv4 address).
    static bool diaChiNha(const QHostAddress& diaChi);

private:
    struct Rieng;
    std::unique_ptr<Rieng> r_;
};

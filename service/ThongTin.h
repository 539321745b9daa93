#pragma once
// What the service says about the signed-in member, decoded strictly from the account reply:
// a required key missing or any value of the wrong type fails the whole snapshot, at any depth.
// Integers are counts: a negative one is no count, held as absent and shown as missing, while
// the rest of the snapshot stands.
#include <QJsonObject>
#include <QList>
#include <QString>

#include <optional>

struct ThongTin {
    struct Hang {
        std::optional<qint64> thu = 0;
        std::optional<qint64> tong = 0;
        bool operator==(const Hang&) const = default;
    };
    struct Level {
        std::optional<qint64> level = 0;
        double exp = 0;
        bool operator==(const Level&) const = default;
    };
    struct ThongBao {
        QString id;
        QString noiDung;
        QString luc;
        std::optional<QString> link;
        bool operator==(const ThongBao&) const = default;

        // The service's notifications page, relative to its base address.
        static QString trangDs();
        // Where the notification leads: its link when it has one, else the notifications page.
        QString duongMo() const;
    };
    struct Boss {
        QString ten;
        bool dangMo = false;
        QString moLuc;
        QString dongLuc;
        std::optional<QString> link;
        bool operator==(const Boss&) const = default;
    };
    struct SuKien {
        QString ten;
        QString luc;
        std::optional<QString> link;
        bool operator==(const SuKien&) const = default;
    };
    struct GameHoSo {
        QString ten;
        std::optional<qint64> phut = 0;
        std::optional<qint64> lan = 0;
        std::optional<qint64> fps;
        bool operator==(const GameHoSo&) const = default;
    };
    struct HoSo {
        bool congKhai = false;
        std::optional<qint64> ngay = 0;
        std::optional<qint64> tongPhut = 0;
        std::optional<QString> dangChoi;
        QList<GameHoSo> theoGame;
        bool operator==(const HoSo&) const = default;
    };

    QString ten;
    QString handle;
    QString anh;
    std::optional<Hang> hang;
    std::optional<Level> level;
    std::optional<double> kc;
    std::optional<qint64> chuaDoc = 0;
    QList<ThongBao> thongBao;
    std::optional<Boss> boss;
    QList<SuKien> sapToi;
    std::optional<HoSo> hoSo;

    bool operator==(const ThongTin&) const = default;

    // The whole snapshot or nothing; keys the records do not name are ignored.
    static std::optional<ThongTin> doc(const QJsonObject& o);
    // The same key mapping; absent optional fields are left out, and an absent count of a
    // required key is written as -1, which reads back as absent.
    QJsonObject json() const;
};

// A JSON number with no fractional part that fits in 64 bits (3.0 counts as 3).
std::optional<qint64> soNguyenJson(const QJsonValue& v);

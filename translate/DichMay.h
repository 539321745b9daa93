#pragma once
// The translation client: the service's two endpoints, what goes to them and how their replies
// read, each call within its deadline and size cap.
#include <QByteArray>
#include <QDeadlineTimer>
#include <QString>
#include <QCoro/QCoroTask>

#include <optional>

class DichMay {
public:
    // The answer of one call to the service.
    struct CapDich {
        QString chu;
        QString tu;
        bool operator==(const CapDich&) const = default;
    };

    // The longest text the fallback endpoint takes (it goes in the address).
    static constexpr int daiToiDaPhu = 1500;
    // Each request's whole deadline, the whole translation's (every call and endpoint), and the
    // largest reply body taken.
    static constexpr int hanYeuCauMs = 8000;
    static constexpr int hanDichMs = 20000;
    static constexpr qint64 toiDaByte = 1024 * 1024;
    static constexpr const char* userAgent =
        "Mozilla/5.0 (Macintosh; Intel Mac OS X 14_0) AppleWebKit/537.36 (KHTML, like Gecko) Chrome/141.0 "
        "Safari/537.36";

    // One call to the service (primary endpoint, then the fallback) within `han`; absent on
    // failure.
    QCoro::Task<std::optional<CapDich>> google(QString chu, QString sang,
                                               QDeadlineTimer han = QDeadlineTimer(hanDichMs)) const;

    static std::optional<CapDich> docChinh(const QByteArray& body);
    static std::optional<CapDich> docPhu(const QByteArray& body);
    // Letters, marks and numbers of every script stay; everything else is percent-encoded.
    static QString maHoaPhu(const QString& chu);
    // Without control characters, except tab and line ends: a translation is outside text that
    // goes into other applications' fields and onto consoles.
    static QString boDieuKhien(const QString& s);
    // Letters, digits and "-" only.
    static bool laMaNgonNgu(const QString& ma);

private:
    // The service's two hosts; the environment replaces each.
    static QString hostChinh();
    static QString hostPhu();
};

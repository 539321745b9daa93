#pragma once
// Conventions shared by several parts: where the service lives, where files are kept,
// how the service's dates are read.
#include <QByteArray>
#include <QDateTime>
#include <QString>
#include <QUrl>

#include <optional>

namespace Luat {

// The program's version, used in the User-Agent, the wire's "phienBan" and the update check.
inline constexpr const char* phienBan = QUORVEL_VERSION;

// The User-Agent of every request to the service, "Quorvel-mac/" and the version.
QByteArray userAgent();

// True for a valid http or https address with a host: the only kind the program fetches.
bool laDiaChiWeb(const QUrl& url);

// The built-in service base address; "BRISNEL_TEVRIK_URL" replaces it.
inline constexpr const char* gocMacDinh = "https://velmora.app";

// The base address, every "/" at either end removed; computed afresh at each call.
QString goc();

// The program's folder ("Quorvel") and the older agent's ("Brisnel Tevrik Agent"), both under the
// user's data folder; worked out and created at first use.
QString thuMuc();
QString thuMucTevrik();

// Rounds halves away from zero to `soLe` decimals.
double lamTron(double x, int soLe = 1);

// `x` with `soLe` decimals as printf's "%.*f" writes it (the exact binary value rounded, halves to
// even), always with a decimal point, whatever the locale. For finite values only.
QString coDinh(double x, int soLe);

}  // namespace Luat

// Strict RFC 3339 readers of the service's dates.
struct ISO8601DateFormatter {
    // With fractional seconds, e.g. 2026-03-01T19:30:00.250Z.
    static std::optional<QDateTime> chuan(const QString& text);
    // Without, e.g. 2026-03-01T19:30:00+07:00.
    static std::optional<QDateTime> khongLe(const QString& text);
    // Tries `chuan`, then `khongLe`.
    static std::optional<QDateTime> doc(const std::optional<QString>& text);
};

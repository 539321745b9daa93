#pragma once
// How the capture and self-test modes read their options (the arguments after the output
// path): the scheme and language words, numbers, page names and dashboard style codes. Options
// are compared as exact texts except page names, which are lower-cased first.
#include "ui/DieuHuong.h"

#include <QString>
#include <QStringList>

#include <optional>

struct TuyChonChup {
    // The whole text read as a floating-point number in C notation (decimal or hexadecimal, an
    // optional sign and exponent, "inf"/"infinity"/"nan"); none for anything else, surrounding
    // blanks included. The user's locale plays no part.
    static std::optional<double> so(const QString& chu);

    // "sang" anywhere: the light scheme; otherwise dark.
    static bool sang(const QStringList& tuyChon);
    // The first option that is exactly "vi" or "en"; empty when there is none.
    static QString ngonNgu(const QStringList& tuyChon);

    // The dashboard: width from the first option (1920), height from the second (480).
    static double rongBang(const QStringList& tuyChon);
    static double caoBang(const QStringList& tuyChon);
    // The first option that is a style code, else `maLuu` (the saved one); the caller falls
    // back to the first style when that is no style either.
    static QString maKieu(const QStringList& tuyChon, const QString& maLuu);

    // A page capture: the page named by the first option (lower-cased), the overview otherwise.
    static Trang trang(const QStringList& tuyChon);
    // 1080 wide; as high as the first number option when that is at least 400, else 700.
    static constexpr double rongTrang = 1080;
    static double caoTrang(const QStringList& tuyChon);
};

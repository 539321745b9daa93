/*
 * Turns a text and a target language code into a translation and the source language the service
 * names, by a POST to a primary host and, when that yields nothing usable, a GET to a second one.
 * Each reply takes the same path: a bounded request, a check for status 200, parsing on a pool
 * thread, then removal of control characters. Both requests draw on one deadline, so a slow first
 * one can leave less time for the second. Failures come out as an absent value, and no state is
 * kept between calls.
 */
#include "translate/DichMay.h"

#include "core/ChayNen.h"
#include "core/Chu.h"
#include "core/GoiMang.h"
#include "translate/NhatKy.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QUrl>
#include <QThreadPool>

#include <chrono>

namespace {

QNetworkRequest yeuCau(const QUrl& url) {
    QNetworkRequest req(url);
    req.setRawHeader("User-Agent", DichMay::userAgent);
    // The user's text must not be posted again to whatever host a redirect names.
    req.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::SameOriginRedirectPolicy);
    return req;
}

// The body of a whole reply with status 200, within the request's deadline and the translation's;
// absent for anything else.
QCoro::Task<std::optional<QByteArray>> gui(QNetworkRequest req, std::optional<QByteArray> than, QDeadlineTimer han) {
    // The request gets the smaller of its own limit and what is left of the shared deadline: with
    // 3000 ms left it gets 3000, with 15000 left it gets 8000. A deadline that never expires
    // reports -1 as its remaining time, which the next test would take for expired, hence the
    // separate case.
    const qint64 conLai = han.isForever() ? DichMay::hanYeuCauMs : han.remainingTime();
    if (conLai <= 0) co_return std::nullopt;
    const GoiMang::GioiHan gioiHan{std::chrono::milliseconds(std::min<qint64>(DichMay::hanYeuCauMs, conLai)),
                                   DichMay::toiDaByte};
    const QByteArray phuong = than ? QByteArrayLiteral("POST") : QByteArrayLiteral("GET");
    // No owner: a call ends only at its bounds, also when the client goes away meanwhile.
    GoiMang::KetQua kq = co_await GoiMang::goi(nullptr, req, phuong, than, gioiHan);
    if (!kq.duoc() || kq.http != 200) {
        // Only the host is logged, since the fallback's address carries the user's text in its
        // query.
        qCInfo(nhatKyTranslate) << "Translate:" << req.url().host() << "failed:" << kq.maLoi << "status"
                                << kq.http.value_or(0);
        co_return std::nullopt;
    }
    co_return std::move(kq.than);
}

// The environment's value of `ten`, or `macDinh` when it has none.
QString bienHoac(const char* ten, const QString& macDinh) {
    // A variable that is set but empty counts as not set.
    const QString h = qEnvironmentVariable(ten);
    return h.isEmpty() ? macDinh : h;
}

// A reply body read off the main thread; what it says is text from outside, kept free of controls.
QCoro::Task<std::optional<DichMay::CapDich>> docNgoai(QByteArray body,
                                                      std::optional<DichMay::CapDich> (*doc)(const QByteArray&)) {
    // The task owns its bytes and the parser is a static function, so nothing here depends on an
    // object that could go away while the pool thread works. An exception in the parser becomes an
    // absent result.
    auto viec = [b = std::move(body), doc]() -> std::optional<DichMay::CapDich> {
        try {
            std::optional<DichMay::CapDich> kq = doc(b);
            if (!kq) return std::nullopt;
            return DichMay::CapDich{DichMay::boDieuKhien(kq->chu), DichMay::boDieuKhien(kq->tu)};
        } catch (...) {
            return std::nullopt;
        }
    };
    // Named, not a temporary of the co_await: the compiler would destroy the latter twice.
    ChayNen chay(QThreadPool::globalInstance(), std::move(viec));
    std::optional<DichMay::CapDich> kq = co_await chay;
    co_return kq;
}

}  // namespace

QString DichMay::hostChinh() {
    return bienHoac("QUORVEL_DICH_URL", QStringLiteral("https://translate.googleapis.com"));
}

QString DichMay::hostPhu() {
    return bienHoac("QUORVEL_DICH_PHU_URL", QStringLiteral("https://clients5.google.com"));
}

// The ASCII test is needed because isLetterOrNumber accepts letters of other scripts too. "zh-CN"
// passes; "en&q=x" fails at "&", so a code cannot add a parameter to the address.
bool DichMay::laMaNgonNgu(const QString& ma) {
    if (ma.isEmpty()) return false;
    for (const QChar c : ma)
        if (!(c.unicode() < 128 && (c.isLetterOrNumber() || c == QLatin1Char('-')))) return false;
    return true;
}

QString DichMay::maHoaPhu(const QString& chu) {
    QString kq;
    // Works on whole code points: a character outside the basic plane is two UTF-16 units, and
    // neither half could be classified or encoded alone.
    const QList<uint> ma = chu.toUcs4();
    for (const uint c : ma) {
        const auto loai = QChar::category(char32_t(c));
        // Relies on the order of QChar's categories: the first range spans marks and numbers, the
        // second the letters.
        const bool giu = (loai >= QChar::Mark_NonSpacing && loai <= QChar::Number_Other) ||
                         (loai >= QChar::Letter_Uppercase && loai <= QChar::Letter_Other);
        const QString kyTu = QString::fromUcs4(reinterpret_cast<const char32_t*>(&c), 1);
        if (giu) {
            kq += kyTu;
        } else {
            // Each UTF-8 byte becomes two hex digits: a space gives "%20", a line feed "%0A"
            // thanks to the padding. The cast keeps bytes above 0x7F from turning negative where
            // char is signed.
            for (const char b : kyTu.toUtf8())
                kq += QLatin1Char('%') + QString::number(uchar(b), 16).toUpper().rightJustified(2, QLatin1Char('0'));
        }
    }
    return kq;
}

// Joins the first string of each segment: [[["Xin ","Hello "],["chào","there"]],null,"en"] gives
// "Xin chào" and "en". A segment that is not an array rejects the whole reply, while one without a
// leading string adds nothing.
std::optional<DichMay::CapDich> DichMay::docChinh(const QByteArray& body) {
    const QJsonDocument d = QJsonDocument::fromJson(body);
    if (!d.isArray()) return std::nullopt;
    const QJsonArray a = d.array();
    if (a.isEmpty() || !a.at(0).isArray()) return std::nullopt;
    QString chu;
    for (const QJsonValue& doan : a.at(0).toArray()) {
        if (!doan.isArray()) return std::nullopt;
        const QJsonArray x = doan.toArray();
        if (!x.isEmpty() && x.at(0).isString()) chu += x.at(0).toString();
    }
    if (chu.isEmpty()) return std::nullopt;
    // A missing language is no failure; it comes back empty.
    const QString tu = a.size() >= 3 && a.at(2).isString() ? a.at(2).toString() : QString();
    return CapDich{chu, tu};
}

// Takes two shapes: ["Xin chào"] gives the text without a language, [["Xin chào","en"]] gives
// both. An empty text passes here, unlike in docChinh.
std::optional<DichMay::CapDich> DichMay::docPhu(const QByteArray& body) {
    const QJsonDocument d = QJsonDocument::fromJson(body);
    if (!d.isArray() || d.array().isEmpty()) return std::nullopt;
    const QJsonValue a0 = d.array().at(0);
    if (a0.isString()) return CapDich{a0.toString(), QString()};
    if (!a0.isArray()) return std::nullopt;
    const QJsonArray x = a0.toArray();
    if (x.isEmpty()) return std::nullopt;
    for (const QJsonValue& v : x)
        if (!v.isString()) return std::nullopt;
    return CapDich{x.at(0).toString(), x.size() >= 2 ? x.at(1).toString() : QString()};
}

QString DichMay::boDieuKhien(const QString& s) {
    QString kq;
    kq.reserve(s.size());
    for (const QChar c : s) {
        const char16_t u = c.unicode();
        // Covers the C0 controls, DEL and the C1 range. Of an escape sequence just the escape
        // character goes; its printable rest stays.
        const bool dieuKhien = u < 0x20 || (u >= 0x7f && u <= 0x9f);
        if (!dieuKhien || u == '\t' || u == '\n' || u == '\r') kq += c;
    }
    return kq;
}

QCoro::Task<std::optional<DichMay::CapDich>> DichMay::google(QString chu, QString sang, QDeadlineTimer han) const {
    // The target goes into the address as it is, so it must be a language code.
    if (!laMaNgonNgu(sang)) {
        qCWarning(nhatKyTranslate) << "Translate: not a language code, nothing sent";
        co_return std::nullopt;
    }
    const QUrl chinh(hostChinh() + QStringLiteral("/translate_a/single?client=gtx&sl=auto&tl=") + sang +
                     QStringLiteral("&dt=t"));
    // The environment may name an unusable host; the primary is then skipped and the fallback
    // still gets its turn.
    if (chinh.isValid() && !chinh.host().isEmpty()) {
        QNetworkRequest req = yeuCau(chinh);
        req.setHeader(QNetworkRequest::ContentTypeHeader, QByteArrayLiteral("application/x-www-form-urlencoded"));
        // Everything but the unreserved characters is encoded: a bare "+" would arrive as a blank.
        const QByteArray than = QByteArrayLiteral("q=") + QUrl::toPercentEncoding(chu);
        const std::optional<QByteArray> body = co_await gui(req, than, han);
        if (body) {
            const std::optional<CapDich> kq = co_await docNgoai(*body, &docChinh);
            if (kq) co_return kq;
            qCInfo(nhatKyTranslate) << "Translate: the reply of" << chinh.host() << "does not decode";
        }
    }

    // Reached when the primary gave nothing usable. The limit binds this endpoint alone, so a text
    // of 3000 characters has the primary as its one chance.
    if (Chu::soKyTu(chu) > daiToiDaPhu) co_return std::nullopt;
    const QUrl phu(hostPhu() + QStringLiteral("/translate_a/t?client=dict-chrome-ex&sl=auto&tl=") + sang +
                   QStringLiteral("&q=") + maHoaPhu(chu));
    if (!phu.isValid() || phu.host().isEmpty()) {
        qCWarning(nhatKyTranslate) << "Translate: the second host is not a valid address";
        co_return std::nullopt;
    }
    const std::optional<QByteArray> body = co_await gui(yeuCau(phu), std::nullopt, han);
    if (!body) co_return std::nullopt;
    const std::optional<CapDich> kq = co_await docNgoai(*body, &docPhu);
    if (!kq) qCInfo(nhatKyTranslate) << "Translate: the reply of" << phu.host() << "does not decode";
    co_return kq;
}

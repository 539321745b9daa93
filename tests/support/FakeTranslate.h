#pragma once
// The fake translation service: both endpoints on one FakeVelmora server on 127.0.0.1, the program
// pointed at it for as long as it lives. Replies are scripted per endpoint, or computed from the
// text and target of each request; every request is recorded with its text and target.
//
//   testsupport::FakeTranslate fake;
//   fake.primary(FakeTranslate::primaryReply({"Hello ", "world"}, "vi"));
//   fake.translateWith([](const QString& text, const QString& target) { ... });
//   fake.requests().first().text
#include "FakeVelmora.h"

#include <QStringList>

#include <functional>
#include <optional>

namespace testsupport {

class FakeTranslate {
public:
    using Reply = FakeVelmora::Reply;
    struct Request {
        bool primary = true;
        QString text;
        QString target;
        FakeVelmora::Request raw;
    };
    // Translation and detected source for a text and target; absent answers 500.
    using Translator =
        std::function<std::optional<std::pair<QString, QString>>(const QString& text, const QString& target)>;

    static constexpr const char* primaryPath = "/translate_a/single";
    static constexpr const char* fallbackPath = "/translate_a/t";

    FakeTranslate();
    ~FakeTranslate();
    FakeTranslate(const FakeTranslate&) = delete;
    FakeTranslate& operator=(const FakeTranslate&) = delete;

    FakeVelmora& server() { return server_; }

    void primary(const Reply& r) { server_.reply("POST", primaryPath, r); }
    void queuePrimary(const Reply& r) { server_.queue("POST", primaryPath, r); }
    void fallback(const Reply& r) { server_.reply("GET", fallbackPath, r); }
    // The primary endpoint answers every request through `t`.
    void translateWith(Translator t);

    // [[[piece, ...], ...], null, source] as the primary endpoint answers; no source leaves A[2] out.
    static Reply primaryReply(const QStringList& pieces, const std::optional<QString>& source);
    static Reply fallbackReply(const QJsonArray& a) { return Reply::jsonArray(200, a); }

    QList<Request> requests() const;

private:
    FakeVelmora server_;
};

}  // namespace testsupport

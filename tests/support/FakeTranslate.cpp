/*
 * Points the program's two translation addresses at one local server and scripts or decodes what
 * passes through it. The environment variables belong to the whole process, so two living
 * instances would disturb each other: the later one takes over the addresses, and either
 * destructor resets them.
 */
#include "FakeTranslate.h"

#include "UnreachableUrl.h"

#include <QJsonArray>
#include <QUrlQuery>

namespace testsupport {

FakeTranslate::FakeTranslate() {
    qputenv("QUORVEL_DICH_URL", server_.url().toUtf8());
    qputenv("QUORVEL_DICH_PHU_URL", server_.url().toUtf8());
}

FakeTranslate::~FakeTranslate() {
    // Back to the address no test can reach (see TestMain).
    qputenv("QUORVEL_DICH_URL", unreachableUrl);
    qputenv("QUORVEL_DICH_PHU_URL", unreachableUrl);
}

// {"Hello ", "world"} with "vi" gives [[["Hello
// ","source",null,null],["world","source",null,null]],null,"vi"]. Without a source the outer array
// ends after the null.
FakeTranslate::Reply FakeTranslate::primaryReply(const QStringList& pieces, const std::optional<QString>& source) {
    QJsonArray segments;
    for (const QString& p : pieces)
        segments.append(QJsonArray{p, QStringLiteral("source"), QJsonValue(), QJsonValue()});
    QJsonArray a{segments, QJsonValue()};
    if (source) a.append(*source);
    return Reply::jsonArray(200, a);
}

void FakeTranslate::translateWith(Translator t) {
    // Queued replies still go first, but a standing reply set with primary() is passed over while
    // this handler exists.
    server_.handle("POST", primaryPath, [t](const FakeVelmora::Request& r) {
        const QString target = QUrlQuery(r.query).queryItemValue(QStringLiteral("tl"));
        // The text is in the form body, the target in the query. QUrlQuery decodes percent escapes
        // but leaves a '+' as a plus.
        const QString text =
            QUrlQuery(QString::fromLatin1(r.body)).queryItemValue(QStringLiteral("q"), QUrl::FullyDecoded);
        const auto kq = t(text, target);
        if (!kq) return Reply::raw(500, "no");
        return primaryReply({kq->first}, kq->second);
    });
}

QList<FakeTranslate::Request> FakeTranslate::requests() const {
    QList<Request> kq;
    for (const FakeVelmora::Request& r : server_.requests()) {
        Request x;
        // Any other path counts as the fallback, whose text is read from the query.
        x.primary = r.path == QLatin1String(primaryPath);
        x.raw = r;
        const QUrlQuery q(r.query);
        x.target = q.queryItemValue(QStringLiteral("tl"));
        x.text = x.primary
                     ? QUrlQuery(QString::fromLatin1(r.body)).queryItemValue(QStringLiteral("q"), QUrl::FullyDecoded)
                     : q.queryItemValue(QStringLiteral("q"), QUrl::FullyDecoded);
        kq.append(x);
    }
    return kq;
}

}  // namespace testsupport

#pragma once
// A clipboard in memory with the change counter of the real one. Its owner may answer late:
// `answerMs` is how long each request takes, and a read gets only what comes within its
// deadline, without the test waiting for it.
#include "platform/Pasteboard.h"

#include <QHash>

class FakePasteboard : public Pasteboard {
public:
    Formats content;
    qint64 count = 1;
    int writes = 0;
    // The deadlines the reads were given.
    QList<std::chrono::milliseconds> readDeadlines;
    // How long the owner of the current content takes to answer each request (the list of
    // formats, then each format); a new owner (a copy, our own write) answers at once.
    int answerMs = 0;
    // Formats that take longer than the others, by name.
    QHash<QString, int> slowFormats;

    qint64 changeCount() override { return count; }
    QCoro::Task<Contents> readFormats(std::chrono::milliseconds deadline) override {
        readDeadlines.append(deadline);
        Contents got;
        qint64 spent = answerMs;
        for (const auto& f : content) {
            spent += slowFormats.value(f.first, answerMs);
            if (spent > deadline.count()) {
                got.complete = false;
                continue;
            }
            got.formats.append(f);
        }
        if (answerMs > deadline.count()) got = Contents{{}, false};
        co_return got;
    }
    void setFormats(const Formats& f) override {
        content = f;
        ++count;
        ++writes;
        newOwner();
    }
    void setText(const QString& t) override { setFormats({{QStringLiteral("text/plain"), t.toUtf8()}}); }
    QCoro::Task<std::optional<QString>> readText(std::chrono::milliseconds deadline) override {
        readDeadlines.append(deadline);
        std::optional<QString> t;
        if (answerMs + slowFormats.value(QStringLiteral("text/plain"), answerMs) <= deadline.count()) t = text();
        co_return t;
    }
    std::optional<QString> text() const {
        for (const auto& f : content)
            if (f.first == QLatin1String("text/plain")) return QString::fromUtf8(f.second);
        return std::nullopt;
    }
    // Someone else (the user, another application) copies.
    void copy(const QString& t) { copyFormats({{QStringLiteral("text/plain"), t.toUtf8()}}); }
    void copyFormats(const Formats& f) {
        content = f;
        ++count;
        newOwner();
    }

private:
    void newOwner() {
        answerMs = 0;
        slowFormats.clear();
    }
};

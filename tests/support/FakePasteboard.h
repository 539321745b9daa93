#pragma once
// A clipboard in memory with the change counter of the real one.
#include "platform/Pasteboard.h"

class FakePasteboard : public Pasteboard {
public:
    Formats content;
    qint64 count = 1;
    int writes = 0;
    // The deadlines the reads were given.
    QList<std::chrono::milliseconds> readDeadlines;

    qint64 changeCount() override { return count; }
    QCoro::Task<Formats> readFormats(std::chrono::milliseconds deadline) override {
        readDeadlines.append(deadline);
        // A copy of its own: GCC 12 moves a member named in co_return.
        Formats f = content;
        co_return f;
    }
    void setFormats(const Formats& f) override {
        content = f;
        ++count;
        ++writes;
    }
    void setText(const QString& t) override { setFormats({{QStringLiteral("text/plain"), t.toUtf8()}}); }
    QCoro::Task<std::optional<QString>> readText(std::chrono::milliseconds deadline) override {
        readDeadlines.append(deadline);
        co_return text();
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
    }
};

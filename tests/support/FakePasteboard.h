#pragma once
// A clipboard in memory with the change counter of the real one.
#include "platform/Pasteboard.h"

class FakePasteboard : public Pasteboard {
public:
    Formats content;
    qint64 count = 1;
    int writes = 0;

    qint64 changeCount() override { return count; }
    Formats formats() override { return content; }
    void setFormats(const Formats& f) override {
        content = f;
        ++count;
        ++writes;
    }
    void setText(const QString& t) override { setFormats({{QStringLiteral("text/plain"), t.toUtf8()}}); }
    std::optional<QString> text() override {
        for (const auto& f : content)
            if (f.first == QLatin1String("text/plain")) return QString::fromUtf8(f.second);
        return std::nullopt;
    }
    // Someone else (the user, another application) copies.
    void copy(const QString& t) {
        content = {{QStringLiteral("text/plain"), t.toUtf8()}};
        ++count;
    }
};

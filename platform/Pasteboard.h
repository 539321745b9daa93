#pragma once
// The system clipboard with every format of its content and a counter of changes.
#include <QByteArray>
#include <QList>
#include <QPair>
#include <QString>
#include <QCoro/QCoroTask>

#include <chrono>
#include <optional>

class Pasteboard {
public:
    using Formats = QList<QPair<QString, QByteArray>>;
    // What one read brought.
    struct Contents {
        Formats formats;
        // Every format on offer came whole (or its owner refused to give it to anyone): written
        // back, these are the content as it was. False when one was too slow, too large or came
        // broken, or the owner never said what it offers.
        bool complete = true;
        bool operator==(const Contents&) const = default;
    };
    virtual ~Pasteboard() = default;
    // Goes up by at least one with every change of the content, ours or anyone's.
    virtual qint64 changeCount() = 0;
    // Every format of the current content that its owner gives within `deadline` (one deadline
    // for all of them), each whole, in the owner's order; a format that does not come whole is
    // left out, and the read is then not complete. The main thread never waits for the owner.
    virtual QCoro::Task<Contents> readFormats(std::chrono::milliseconds deadline) = 0;
    // Replaces the content by these formats; an empty list empties the clipboard.
    virtual void setFormats(const Formats& formats) = 0;
    virtual void setText(const QString& text) = 0;
    // The plain text of the content; absent when it has none or it does not come within `deadline`.
    virtual QCoro::Task<std::optional<QString>> readText(std::chrono::milliseconds deadline) = 0;
};

#pragma once
// The system clipboard with every format of its content and a counter of changes.
#include <QByteArray>
#include <QList>
#include <QPair>
#include <QString>

#include <optional>

class Pasteboard {
public:
    using Formats = QList<QPair<QString, QByteArray>>;
    virtual ~Pasteboard() = default;
    // Goes up by at least one with every change of the content, ours or anyone's.
    virtual qint64 changeCount() = 0;
    // Every format of the current content with its data, in the owner's order.
    virtual Formats formats() = 0;
    // Replaces the content by these formats; an empty list empties the clipboard.
    virtual void setFormats(const Formats& formats) = 0;
    virtual void setText(const QString& text) = 0;
    // The plain text of the content, absent when it has none.
    virtual std::optional<QString> text() = 0;
};

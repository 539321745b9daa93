#include "platform/linux/QtPasteboard.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QMimeData>

QtPasteboard::QtPasteboard() {
    // Our own writes are counted where they are made: the signal for them may come at once or
    // later, depending on the platform, and must not count twice.
    connect(QGuiApplication::clipboard(), &QClipboard::dataChanged, this, [this] {
        if (!QGuiApplication::clipboard()->ownsClipboard()) ++changeCount_;
    });
}

Pasteboard::Formats QtPasteboard::formats() {
    Formats result;
    const QMimeData* m = QGuiApplication::clipboard()->mimeData();
    if (!m) return result;
    for (const QString& f : m->formats()) result.append({f, m->data(f)});
    return result;
}

void QtPasteboard::setFormats(const Formats& formats) {
    ++changeCount_;
    if (formats.isEmpty()) {
        QGuiApplication::clipboard()->clear();
        return;
    }
    auto* m = new QMimeData;
    for (const auto& f : formats) m->setData(f.first, f.second);
    QGuiApplication::clipboard()->setMimeData(m);
}

void QtPasteboard::setText(const QString& text) {
    ++changeCount_;
    QGuiApplication::clipboard()->setText(text);
}

std::optional<QString> QtPasteboard::text() {
    const QMimeData* m = QGuiApplication::clipboard()->mimeData();
    if (!m || !m->hasText()) return std::nullopt;
    return m->text();
}

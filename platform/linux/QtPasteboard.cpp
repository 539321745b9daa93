/*
 * Reads and writes the clipboard and counts its changes. Writing goes through Qt; reading takes
 * one of two ways, chosen by readsThroughQt(): Qt in the calling thread, or X11ClipboardReader on
 * a thread of readers_ while the coroutine is suspended.
 */
#include "platform/linux/QtPasteboard.h"

#include "platform/linux/X11ClipboardReader.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QMimeData>
#include <QtConcurrent>
#include <QCoro/QCoroFuture>

QtPasteboard::QtPasteboard(std::optional<QByteArray> x11Display) : x11Display_(std::move(x11Display)) {
    readers_.setMaxThreadCount(2);
    // Every change counts, our own windows' copies included: a copy asked of our own window
    // must be seen like any other.
    connect(QGuiApplication::clipboard(), &QClipboard::dataChanged, this, [this] { ++changeCount_; });
}

QtPasteboard::~QtPasteboard() {
    // A reader ends by its deadline at the latest.
    readers_.waitForDone();
}

bool QtPasteboard::readsThroughQt() const {
    // Content this process owns is at hand, so it needs no trip through the X server.
    return !x11Display_ || QGuiApplication::clipboard()->ownsClipboard();
}

Pasteboard::Contents QtPasteboard::qtFormats() const {
    Contents result;
    const QMimeData* m = QGuiApplication::clipboard()->mimeData();
    if (!m) return result;
    // Qt gives another application's format that did not come in time as empty data.
    const bool ours = QGuiApplication::clipboard()->ownsClipboard();
    for (const QString& f : m->formats()) {
        const QByteArray data = m->data(f);
        // An empty format of our own is left out without marking the result incomplete, as nothing
        // was waited for.
        if (!data.isEmpty())
            result.formats.append({f, data});
        else if (!ours)
            result.complete = false;
    }
    return result;
}

QCoro::Task<Pasteboard::Contents> QtPasteboard::readFormats(std::chrono::milliseconds deadline) {
    if (readsThroughQt()) co_return qtFormats();
    // Fixed before the job is queued, so time spent waiting for one of the two reader threads
    // counts against the deadline.
    const auto until = std::chrono::steady_clock::now() + deadline;
    // The job gets copies of the display name and the end time, so the reader thread touches no
    // member of this object.
    QFuture<Contents> f =
        QtConcurrent::run(&readers_, [d = *x11Display_, until] { return X11ClipboardReader::read(d, until); });
    Contents result = co_await f;
    co_return result;
}

QCoro::Task<std::optional<QString>> QtPasteboard::readText(std::chrono::milliseconds deadline) {
    if (readsThroughQt()) {
        const QMimeData* m = QGuiApplication::clipboard()->mimeData();
        if (!m || !m->hasText()) co_return std::nullopt;
        co_return m->text();
    }
    const auto until = std::chrono::steady_clock::now() + deadline;
    QFuture<Contents> f =
        QtConcurrent::run(&readers_, [d = *x11Display_, until] { return X11ClipboardReader::read(d, until, true); });
    const Contents got = co_await f;
    // No format at all gives nullopt, which callers can tell from an empty text.
    if (got.formats.isEmpty()) co_return std::nullopt;
    co_return QString::fromUtf8(got.formats.first().second);
}

void QtPasteboard::setFormats(const Formats& formats) {
    if (formats.isEmpty()) {
        QGuiApplication::clipboard()->clear();
        return;
    }
    auto* m = new QMimeData;
    for (const auto& f : formats) m->setData(f.first, f.second);
    // The clipboard takes ownership of the mime data, so it is not deleted here.
    QGuiApplication::clipboard()->setMimeData(m);
}

void QtPasteboard::setText(const QString& text) {
    QGuiApplication::clipboard()->setText(text);
}

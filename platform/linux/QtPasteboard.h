#pragma once
// The CLIPBOARD selection through Qt, with a change counter fed by its change signal. On X11
// another application's content is read on a connection and a thread of its own.
#include "platform/Pasteboard.h"

#include <QObject>
#include <QThreadPool>

class QtPasteboard : public QObject, public Pasteboard {
    Q_OBJECT
public:
    // `x11Display`: the X display whose clipboard other applications own; absent where Qt's own
    // reading has to do (no X11).
    explicit QtPasteboard(std::optional<QByteArray> x11Display = std::nullopt);
    ~QtPasteboard() override;

    qint64 changeCount() override { return changeCount_; }
    QCoro::Task<Contents> readFormats(std::chrono::milliseconds deadline) override;
    void setFormats(const Formats& formats) override;
    void setText(const QString& text) override;
    QCoro::Task<std::optional<QString>> readText(std::chrono::milliseconds deadline) override;

private:
    // The content read through Qt: our own, or the only way there is.
    bool readsThroughQt() const;
    Contents qtFormats() const;

    std::optional<QByteArray> x11Display_;
    // Readers wait for other applications: never on the pool that other work queues on.
    QThreadPool readers_;
    qint64 changeCount_ = 1;
};

#pragma once
// The CLIPBOARD selection through Qt, with a change counter fed by its change signal.
#include "platform/Pasteboard.h"

#include <QObject>

class QtPasteboard : public QObject, public Pasteboard {
    Q_OBJECT
public:
    QtPasteboard();

    qint64 changeCount() override { return changeCount_; }
    Formats formats() override;
    void setFormats(const Formats& formats) override;
    void setText(const QString& text) override;
    std::optional<QString> text() override;

private:
    qint64 changeCount_ = 1;
};

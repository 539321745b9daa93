#pragma once
// A sidebar page row: a symbol over a label.
#include "ui/NutRay.h"

#include <QString>

#include <functional>

class MucRay : public NutRay {
    Q_OBJECT
public:
    static constexpr int rong = 92, cao = 68;

    MucRay(QString icon, QString chu, bool chon, std::function<void()> bam, QWidget* parent = nullptr);

    const QString& chu() const { return chu_; }
    // The label's font size: 11, or smaller (down to 8.8) for a label wider than the row.
    static qreal coChu(const QString& chu);

protected:
    void paintEvent(QPaintEvent* e) override;

private:
    QString icon_;
    QString chu_;
};

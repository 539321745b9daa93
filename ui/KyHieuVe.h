#pragma once
// One symbol by name, centred in its own box, in a palette colour or a colour of its own.
#include "ui/GiaoDien.h"

#include <QWidget>

#include <optional>

class KyHieuVe : public QWidget {
    Q_OBJECT
public:
    // `rong` is the box's width; 0 gives the symbol's own square.
    KyHieuVe(const QString& ten, qreal co, int trongLuong = QFont::Normal,
             QColor GiaoDien::Kinh::*mau = &GiaoDien::Kinh::chuPhu, qreal rong = 0, QWidget* parent = nullptr);

    QString ten() const { return ten_; }
    void setTen(const QString& ten);
    void setMau(QColor GiaoDien::Kinh::*mau);
    void setMauRieng(std::optional<QColor> mau);
    QColor mauHienTai() const;

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent*) override;

private:
    QString ten_;
    qreal co_;
    int trongLuong_;
    QColor GiaoDien::Kinh::*mau_;
    std::optional<QColor> mauRieng_;
    qreal rong_;
};

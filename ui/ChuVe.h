#pragma once
// A text drawn in the kit's font and a colour of the glass palette in force: one line cut
// with an ellipsis, or wrapped onto as many lines as the width allows (a line break in the
// text starts a new line). Always plain text.
#include "ui/GiaoDien.h"

#include <QWidget>

#include <optional>

class ChuVe : public QWidget {
    Q_OBJECT
public:
    ChuVe(const QString& chu, qreal co, int trongLuong = QFont::Normal, QColor GiaoDien::Kinh::*mau = &GiaoDien::Kinh::chu,
          QWidget* parent = nullptr);

    QString chu() const { return chu_; }
    void setChu(const QString& chu);
    // The palette colour; a fixed colour set with setMauRieng takes its place.
    void setMau(QColor GiaoDien::Kinh::*mau);
    void setMauRieng(std::optional<QColor> mau);
    void setDoMo(qreal doMo);
    void setTracking(qreal tracking);
    // Wrapped onto further lines (height follows width) instead of one line with an ellipsis.
    void setXuongDong(bool xuongDong);
    bool xuongDong() const { return xuongDong_; }
    void setCanh(Qt::Alignment canh);

    QFont fontChu() const { return font_; }
    QColor mauHienTai() const;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;
    bool hasHeightForWidth() const override { return xuongDong_; }
    int heightForWidth(int w) const override;

protected:
    void paintEvent(QPaintEvent*) override;

private:
    qreal caoDong() const;
    qreal rongTuNhien() const;
    // Lays the text out in `rong`; gives the height used.
    qreal dungDong(class QTextLayout& bo, qreal rong) const;
    QString chuDeDung() const;
    void doi();

    QString chu_;
    qreal co_;
    int trongLuong_;
    qreal tracking_ = 0;
    QFont font_;
    QColor GiaoDien::Kinh::*mau_;
    std::optional<QColor> mauRieng_;
    qreal doMo_ = 1;
    bool xuongDong_ = false;
    Qt::Alignment canh_ = Qt::AlignLeft | Qt::AlignVCenter;
};

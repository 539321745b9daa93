#pragma once
// One figure of the member's header: the value (17 semibold) over its label (10 medium, faint),
// 2 apart, leading-aligned in a column 100 wide.
#include <QWidget>

class ChuVe;

class ChiSo : public QWidget {
    Q_OBJECT
public:
    ChiSo(const QString& nhan, const QString& giaTri, QWidget* parent = nullptr);

    QString nhan() const;
    QString giaTri() const;
    void setGiaTri(const QString& giaTri);

    static constexpr int rong = 100;

private:
    ChuVe* giaTri_;
    ChuVe* nhan_;
};

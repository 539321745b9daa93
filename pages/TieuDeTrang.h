#pragma once
// The title that opens every page: 22 semibold in the palette's main text colour, 4 below.
#include <QWidget>

class ChuVe;

class TieuDeTrang : public QWidget {
    Q_OBJECT
public:
    explicit TieuDeTrang(const QString& chu, QWidget* parent = nullptr);

    QString chu() const;
    void setChu(const QString& chu);
    ChuVe* nhan() const { return chu_; }

    static constexpr qreal co = 22;
    static constexpr int duoi = 4;

private:
    ChuVe* chu_;
};

#pragma once
// The round avatar, `co` across: the member's picture filling the circle (cut along its
// longer side), or, without one, the first letter of the name upper-cased in white bold (a
// person symbol when the name is empty) on the brand gradient; always a thin white ring
// (opacity 0.35) inside the edge.
#include <QImage>
#include <QWidget>

class AnhDaiDien : public QWidget {
    Q_OBJECT
public:
    AnhDaiDien(const QImage& anh, const QString& ten, qreal co, QWidget* parent = nullptr);

    void setAnh(const QImage& anh);
    void setTen(const QString& ten);
    // The letter shown without a picture: the name's first character as a reader sees it
    // (a letter keeps its accents), upper-cased; empty for an empty name.
    static QString chuDau(const QString& ten);

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent*) override;

private:
    QImage anh_;
    QString ten_;
    qreal co_;
};

#pragma once
// The round symbol button: a symbol at 0.4 × the diameter, medium weight, in the secondary
// text colour, over a circle that takes the hover fill under the pointer. It does not dim
// when disabled.
#include <QAbstractButton>

class NutTron : public QAbstractButton {
    Q_OBJECT
public:
    explicit NutTron(const QString& icon, qreal co = 34, QWidget* parent = nullptr);

    bool dangHover() const { return hover_; }
    QSize sizeHint() const override;

signals:
    void bam();

protected:
    void paintEvent(QPaintEvent*) override;
    void enterEvent(QEnterEvent*) override;
    void leaveEvent(QEvent*) override;

private:
    QString icon_;
    qreal co_;
    bool hover_ = false;
};

#pragma once
// The event pill of the top bar: a calendar symbol and one line about the next or running
// event on a 34-high capsule with a button border, taking the hover fill under the pointer; an
// urgent event shows a flame in pale pink on a pink tint with a pink border, whatever the
// pointer does.
#include <QAbstractButton>

class VienSuKien : public QAbstractButton {
    Q_OBJECT
public:
    VienSuKien(const QString& chu, bool nong, QWidget* parent = nullptr);

    void setChu(const QString& chu);
    void setNong(bool nong);
    bool nong() const { return nong_; }
    bool dangHover() const { return hover_; }

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

signals:
    void bam();

protected:
    void paintEvent(QPaintEvent*) override;
    void enterEvent(QEnterEvent*) override;
    void leaveEvent(QEvent*) override;

private:
    bool nong_;
    bool hover_ = false;
};

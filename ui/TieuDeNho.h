#pragma once
// The small section title over a group of cards: 10.5 semibold, letters spaced by 1, in the
// faint text colour, 6 above and 2 below; the text is shown as given (no case change, nothing
// cut: too narrow for one line, it wraps).
#include <QWidget>

class TieuDeNho : public QWidget {
    Q_OBJECT
public:
    explicit TieuDeNho(const QString& chu, QWidget* parent = nullptr);

    QString chu() const { return chu_; }
    void setChu(const QString& chu);
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;
    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int w) const override;

protected:
    void paintEvent(QPaintEvent*) override;

private:
    // The text fits on one line `w` wide.
    bool motDong(int w) const;

    QString chu_;
};

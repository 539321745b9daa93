#pragma once
// The glass card: any content padded by `dem` on every side over a rounded panel (radius 12)
// with a hairline border; a highlighted card (`nhan`) is tinted violet instead. The card takes
// its content's size and stretches only where its content does.
#include <QWidget>

class QVBoxLayout;

class The : public QWidget {
    Q_OBJECT
public:
    explicit The(QWidget* noi = nullptr, bool nhan = false, qreal dem = 16, QWidget* parent = nullptr);

    // The card takes the content (and its ownership); a new content replaces and deletes the old.
    void setNoi(QWidget* noi);
    QWidget* noi() const { return noi_; }
    void setNhan(bool nhan);
    bool nhan() const { return nhan_; }
    void setDem(qreal dem);

    static constexpr qreal boGoc = 12;
    // The highlighted card's tint: GiaoDien::tim at 12% in the light scheme, 28% otherwise.
    static QColor mauNhan(bool sang);

protected:
    void paintEvent(QPaintEvent*) override;

private:
    QVBoxLayout* bo_;
    QWidget* noi_ = nullptr;
    bool nhan_;
};

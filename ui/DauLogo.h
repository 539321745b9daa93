#pragma once
// The header block of the main window's top bar: the logo, a thin divider, and three lines —
// the program's name (small, widely spaced, gradient-filled), the maker's name (larger) and a
// short slogan between two "✕". Every measure is a fraction of the logo's height `co`.
#include <QWidget>

class DauLogo : public QWidget {
    Q_OBJECT
public:
    explicit DauLogo(qreal co = 48, QWidget* parent = nullptr);

    QSize sizeHint() const override;

    static const QString tenChuongTrinh;  // "QUORVEL"
    static const QString tenHang;         // "BRISNEL"
    static const QString khauHieu;        // the slogan line, the same in both languages

    // Where each part lies, in the widget's coordinates (for the top bar's layout and tests).
    struct BoCuc {
        QRectF logo;  // empty without the logo image
        QRectF vach;
        QRectF dong[3];
    };
    BoCuc boCuc() const;

protected:
    void paintEvent(QPaintEvent*) override;

private:
    QFont fontDong(int i) const;
    QSizeF kichChu() const;

    qreal co_;
};

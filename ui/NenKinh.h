#pragma once
// The glass background behind the main window's content and the assistant panel: a diagonal
// gradient of the palette's two background colours with three soft glows (no blur: the
// softness is the glows' own fade). Every size and position is a fraction of the widget's.
// The glass is drawn once per size, scale and scheme and kept: a repaint of a small part of the
// window (a ring, a pill) copies that part back instead of working the gradients out again.
#include "ui/GiaoDien.h"

#include <QImage>
#include <QWidget>

class NenKinh : public QWidget {
    Q_OBJECT
public:
    explicit NenKinh(QWidget* parent = nullptr);

    // Draws the glass filling (0, 0, size) in one scheme.
    static void ve(QPainter& p, const QSizeF& size, GiaoDien::CheDo cs);
    // How many times the kept glass was drawn anew.
    int soLanVe() const { return soLanVe_; }

protected:
    void paintEvent(QPaintEvent* e) override;

private:
    QImage giu_;
    GiaoDien::CheDo giuCheDo_ = GiaoDien::CheDo::toi;
    int soLanVe_ = 0;
};

#pragma once
// What the kit's buttons share: the plain button (no bezel: each draws its own look, dimmed
// while pressed as plain buttons are), a pointing cursor, the hover flag that the pointer sets
// and clears (redrawing at once), and `bam`, run on click.
#include <QAbstractButton>

class NutCoBan : public QAbstractButton {
    Q_OBJECT
public:
    explicit NutCoBan(QWidget* parent = nullptr);

    bool dangHover() const { return hover_; }
    // The opacity the whole button is drawn at for being pressed.
    qreal doMoNhan() const { return isDown() ? 0.7 : 1; }

signals:
    void bam();

protected:
    void enterEvent(QEnterEvent* e) override;
    void leaveEvent(QEvent* e) override;

private:
    bool hover_ = false;
};

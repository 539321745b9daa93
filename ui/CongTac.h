#pragma once
// The on/off switch: a 40 × 22 capsule, the horizontal brand gradient when on and the track
// colour when off, with a white 16-point knob 3 inside its end. A click writes the negated
// value and tells the owner (batDoi); a change on screen, from a click or from setBat, slides
// the knob from wherever it is (0.15 s, ease-out); one made while hidden is there at once.
#include <QAbstractButton>

class QVariantAnimation;

class CongTac : public QAbstractButton {
    Q_OBJECT
public:
    explicit CongTac(bool bat = false, QWidget* parent = nullptr);

    bool bat() const { return isChecked(); }
    // Sets the value without telling the owner (it is the owner's value).
    void setBat(bool bat);
    // Where the knob is drawn: 0 at the off end, 1 at the on end.
    qreal viTri() const { return viTri_; }

    QSize sizeHint() const override;

    static constexpr qreal rong = 40;
    static constexpr qreal cao = 22;
    static constexpr qreal nut = 16;
    static constexpr int thoiGianMs = 150;

signals:
    // A click changed the value.
    void batDoi(bool bat);

protected:
    void paintEvent(QPaintEvent*) override;

private:
    void chay(bool bat);

    qreal viTri_;
    QVariantAnimation* hoatHinh_;
};

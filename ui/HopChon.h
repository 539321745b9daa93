#pragma once
// A drop-down list in the kit's look: the chosen entry's text on the input field colour with a
// hairline border and a small up-down chevron at the trailing end. Each entry carries a code
// (its item data); the list itself is the toolkit's own.
#include <QComboBox>

class HopChon : public QComboBox {
    Q_OBJECT
public:
    explicit HopChon(QWidget* parent = nullptr);

    // Selects the entry with that code; no entry matches an unknown code, and none is shown.
    void chonMa(const QString& ma);
    QString maChon() const;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

    static constexpr qreal cao = 28;
    static constexpr qreal boGoc = 7;

signals:
    // The user picked an entry (also the one already shown).
    void maDuocChon(const QString& ma);

protected:
    void paintEvent(QPaintEvent*) override;
    // The wheel scrolls the page; it never changes the choice under the pointer.
    void wheelEvent(QWheelEvent* e) override;
};

#pragma once
// The segmented control: one text segment per label on a glass pill (radius 9, padded 3);
// the chosen segment is a 26-high chip (radius 7) in the palette's chosen fill with the main
// text colour, the others in the secondary colour. Clicking a segment chooses it and tells the
// owner, also when it was chosen already. An index out of range highlights nothing.
#include <QStringList>
#include <QWidget>

class NutGat : public QWidget {
    Q_OBJECT
public:
    explicit NutGat(const QStringList& nhan, int chon = 0, QWidget* parent = nullptr);

    int chon() const { return chon_; }
    // Sets the chosen index without telling the owner (it is the owner's value).
    void setChon(int chon);
    void setNhan(const QStringList& nhan);
    QStringList nhan() const { return nhan_; }
    // Segment i's chip, in the widget's coordinates.
    QRectF khungDoan(int i) const;

    QSize sizeHint() const override;

    static constexpr qreal dem = 3;
    static constexpr qreal caoDoan = 26;

signals:
    // A click on segment `chon`.
    void chonDoi(int chon);

protected:
    void paintEvent(QPaintEvent*) override;
    void mousePressEvent(QMouseEvent* e) override;
    void mouseReleaseEvent(QMouseEvent* e) override;

private:
    // The segment under `diem`, -1 for none.
    int doanTai(const QPointF& diem) const;

    QStringList nhan_;
    int chon_;
    // The segment the left button went down on, -1 for none.
    int doanBam_ = -1;
};

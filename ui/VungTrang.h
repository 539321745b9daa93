#pragma once
// The main window's page area: one page at the top leading corner, 22 below the area's top and
// 28 from its other edges, the page column at most 760 wide with those margins. The page is laid
// out at the width it really gets and at the whole height that width needs; when that is taller
// than the area it scrolls, or, laid out for a capture, runs on below the bottom edge.
#include <QPointer>
#include <QScrollArea>

class VungTrang : public QScrollArea {
    Q_OBJECT
public:
    static constexpr int trai = 28, tren = 22, phai = 28, duoi = 28;
    static constexpr int cotToiDa = 760;

    // `cuon` false: no scroll bar; the page is laid out whole all the same (captures).
    explicit VungTrang(bool cuon, QWidget* parent = nullptr);

    // Where pages are made: their parent.
    QWidget* noi() const { return noi_; }
    // Shows `trang` (made in noi()) from the top; the page that was there is the caller's.
    void datTrang(QWidget* trang);
    QWidget* trang() const { return trang_; }

    // The page's width in an area `rong` wide.
    static int rongTrang(int rong);

protected:
    bool viewportEvent(QEvent* e) override;
    bool eventFilter(QObject* o, QEvent* e) override;

private:
    void sapXep();

    QWidget* noi_;
    QPointer<QWidget> trang_;
    bool dangXep_ = false;
    bool lai_ = false;
};

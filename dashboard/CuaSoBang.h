#pragma once
// The dashboard window: frameless, covering one whole display, above panels and docks and on
// every desktop, its whole content the board fed live from the hub. Esc and a double click turn
// the dashboard off, a single click does nothing (the window cannot be dragged), a right click
// pops up the dashboard menu built at that moment.
#include "app/CongBang.h"
#include "app/MucMenu.h"
#include "dashboard/BangPhuView.h"

#include <QFutureWatcher>
#include <QImage>
#include <QMenu>
#include <QPointer>
#include <QWidget>

#include <functional>
#include <memory>

class Khay;

class WindowStates;

// The window's content: the board with the hub's chosen style and latest snapshot, redrawn on
// every new snapshot and every settings change while it is shown. A frame is drawn on a worker
// of the shared pool and shown once it is done: there the painter fills on one thread, where on
// the main thread it would hand every large fill out to the pool in pieces and wait for them,
// which costs several times the drawing itself.
class BangSong : public QWidget {
    Q_OBJECT
public:
    BangSong(Khay& khay, QWidget* cha);
    ~BangSong() override;

    // The style and snapshot of the frame drawn last or being drawn.
    const KieuBang& kieu() const { return kieu_; }
    const DuLieuBang& du() const { return du_; }
    // A frame is being drawn or waits to be shown.
    bool dangVe() const { return dangVe_; }

signals:
    // A new frame is on screen.
    void daVeDoi();

protected:
    void paintEvent(QPaintEvent* e) override;
    void resizeEvent(QResizeEvent* e) override;
    void showEvent(QShowEvent* e) override;

private:
    // A new frame is wanted: started now, or after the one being drawn. `toanBo`: all of it (a
    // new style, size or language), else only the tiles the new snapshot changes.
    void can(bool toanBo = true);
    void batDau();
    void daXong();

    QPointer<Khay> khay_;
    KieuBang kieu_;
    DuLieuBang du_;
    // Used by the worker alone while a frame is drawn.
    std::shared_ptr<BangPhuView> ve_;
    QFutureWatcher<QImage> xong_;
    // The frame on screen, and the one before it, drawn over next.
    QImage khung_;
    QImage cu_;
    bool canVe_ = false;
    bool dangVe_ = false;
    // Which board the frames are of: a new style, size or language makes a new one. The frame on
    // screen, the buffer drawn over next and the frame being drawn each belong to one.
    quint64 theHe_ = 1;
    quint64 khungTheHe_ = 0;
    quint64 cuTheHe_ = 0;
    quint64 theHeVe_ = 0;
    // What the frame on screen drew again, which the buffer drawn over next has not seen.
    QRegion vungTruoc_;
    // The uptime minute of the last frame started.
    qint64 phutChay_ = -1;
    // What the frame being drawn changes on screen.
    QRegion vungVe_;
};

class CuaSoBang : public QWidget, public CongBang {
    Q_OBJECT
public:
    // The close and menu requests go to the hub's tatBang() and menuBang(), holding it weakly.
    explicit CuaSoBang(Khay& khay, std::shared_ptr<WindowStates> trangThai = {});

    std::function<void()> tat;
    std::function<QList<MucMenu>()> menuChuotPhai;
    // Holds the ticks while the menu is open; returns what resumes them.
    std::function<std::function<void()>()> tamDung;

    void hienTren(const ManHinh& manHinh) override;
    void an() override;

    BangSong* bangSong() const { return song_; }
    // The menu of the last right click while it is open.
    QMenu* menuDangMo() const { return menu_; }

protected:
    void keyPressEvent(QKeyEvent* e) override;
    void mousePressEvent(QMouseEvent* e) override;
    void mouseDoubleClickEvent(QMouseEvent* e) override;
    void mouseMoveEvent(QMouseEvent* e) override;
    void resizeEvent(QResizeEvent* e) override;

private:
    std::shared_ptr<WindowStates> trangThai_;
    BangSong* song_;
    QPointer<QMenu> menu_;
};

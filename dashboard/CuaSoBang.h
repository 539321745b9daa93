#pragma once
// The dashboard window: frameless, covering one whole display, above panels and docks and on
// every desktop, its whole content the board fed live from the hub. Esc and a double click turn
// the dashboard off, a single click does nothing (the window cannot be dragged), a right click
// pops up the dashboard menu built at that moment.
#include "app/CongBang.h"
#include "app/MucMenu.h"
#include "dashboard/BangPhuView.h"

#include <QMenu>
#include <QPointer>
#include <QWidget>

#include <functional>
#include <memory>

class Khay;

class WindowStates;

// The window's content: the board with the hub's chosen style and latest snapshot, redrawn on
// every new snapshot and every settings change.
class BangSong : public QWidget {
    Q_OBJECT
public:
    BangSong(Khay& khay, QWidget* cha);
    const BangPhuView& bang() const { return bang_; }

protected:
    void paintEvent(QPaintEvent*) override;

private:
    QPointer<Khay> khay_;
    BangPhuView bang_;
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

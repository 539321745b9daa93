#include "dashboard/CuaSoBang.h"

#include "app/Khay.h"
#include "dashboard/model/KieuBang.h"
#include "platform/WindowStates.h"
#include "ui/MenuMuc.h"

#include <QGuiApplication>
#include <QKeyEvent>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QScreen>
#include <QWindow>

BangSong::BangSong(Khay& khay, QWidget* cha) : QWidget(cha), khay_(&khay) {
    setAttribute(Qt::WA_OpaquePaintEvent);
    setAttribute(Qt::WA_NoSystemBackground);
    // Clicks belong to the window, which decides what they do.
    setAttribute(Qt::WA_TransparentForMouseEvents);
    connect(&khay, &Khay::duLieuBangDoi, this, qOverload<>(&QWidget::update));
    connect(&khay, &Khay::caiDatDoi, this, qOverload<>(&QWidget::update));
}

void BangSong::paintEvent(QPaintEvent*) {
    if (khay_) {
        bang_.datKieu(KieuBang::theoMa(khay_->caiDat().bangMau));
        bang_.datDuLieu(khay_->duLieuBang());
    }
    QPainter p(this);
    bang_.ve(p, size());
}

CuaSoBang::CuaSoBang(Khay& khay, std::shared_ptr<WindowStates> trangThai)
    : QWidget(nullptr, Qt::Window | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint | Qt::NoDropShadowWindowHint),
      trangThai_(std::move(trangThai)),
      song_(new BangSong(khay, this)) {
    setAttribute(Qt::WA_ShowWithoutActivating);
    setAttribute(Qt::WA_OpaquePaintEvent);
    setAttribute(Qt::WA_NoSystemBackground);
    setWindowTitle(QStringLiteral("Quorvel"));
    const QPointer<Khay> k(&khay);
    tat = [k] {
        if (k) k->tatBang();
    };
    menuChuotPhai = [k] { return k ? k->menuBang() : QList<MucMenu>{}; };
    // No tick starts while the menu is open, as with the tray menu.
    tamDung = [k] {
        if (!k) return std::function<void()>();
        k->tamDung();
        return std::function<void()>([k] {
            if (k) k->tiepTuc();
        });
    };
}

void CuaSoBang::hienTren(const ManHinh& manHinh) {
    QScreen* man = nullptr;
    for (QScreen* s : QGuiApplication::screens())
        if (s->geometry() == manHinh.khung) man = s;
    if (!windowHandle()) create();
    if (geometry() != manHinh.khung || (man && windowHandle()->screen() != man)) {
        // A full-screen window keeps its place until it leaves that state.
        setWindowState(windowState() & ~Qt::WindowFullScreen);
        if (man) windowHandle()->setScreen(man);
        setGeometry(manHinh.khung);
    }
    if (!isVisible() && trangThai_) trangThai_->keepAboveOnAllDesktops(windowHandle());
    setWindowState(Qt::WindowFullScreen);
    show();
    raise();
    song_->update();
}

void CuaSoBang::an() {
    hide();
}

void CuaSoBang::keyPressEvent(QKeyEvent* e) {
    if (e->key() == Qt::Key_Escape) {
        if (tat) tat();
        return;
    }
    QWidget::keyPressEvent(e);
}

void CuaSoBang::mousePressEvent(QMouseEvent* e) {
    e->accept();
    if (e->button() != Qt::RightButton || !menuChuotPhai) return;
    if (menu_) menu_->close();
    menu_ = MenuMuc::tao(menuChuotPhai(), this);
    if (tamDung) {
        auto tiepTuc = std::make_shared<std::function<void()>>(tamDung());
        // Resumed exactly once, whether the menu is hidden or destroyed first.
        const auto mot = [tiepTuc] {
            if (*tiepTuc) std::exchange(*tiepTuc, {})();
        };
        connect(menu_, &QMenu::aboutToHide, this, mot);
        connect(menu_, &QObject::destroyed, this, mot);
    }
    menu_->popup(e->globalPosition().toPoint());
}

void CuaSoBang::mouseDoubleClickEvent(QMouseEvent* e) {
    e->accept();
    if (e->button() == Qt::LeftButton && tat) tat();
}

void CuaSoBang::mouseMoveEvent(QMouseEvent* e) {
    e->accept();
}

void CuaSoBang::resizeEvent(QResizeEvent*) {
    song_->setGeometry(rect());
}

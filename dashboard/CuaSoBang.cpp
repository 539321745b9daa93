#include "dashboard/CuaSoBang.h"

#include "app/Khay.h"
#include "app/KieuBang.h"
#include "platform/WindowStates.h"
#include "ui/GiaoDien.h"
#include "ui/MenuMuc.h"

#include <QGuiApplication>
#include <QKeyEvent>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QScreen>
#include <QWindow>
#include <QtConcurrent/QtConcurrentRun>

BangSong::BangSong(Khay& khay, QWidget* cha) : QWidget(cha), khay_(&khay), ve_(std::make_shared<BangPhuView>()) {
    setAttribute(Qt::WA_OpaquePaintEvent);
    setAttribute(Qt::WA_NoSystemBackground);
    // Clicks belong to the window, which decides what they do.
    setAttribute(Qt::WA_TransparentForMouseEvents);
    // The fonts are set up here, on the main thread, before a worker asks for one.
    GiaoDien::caiFont();
    connect(&khay, &Khay::duLieuBangDoi, this, &BangSong::can);
    connect(&khay, &Khay::caiDatDoi, this, &BangSong::can);
    connect(&xong_, &QFutureWatcher<QImage>::finished, this, &BangSong::daXong);
}

BangSong::~BangSong() {
    // The frame being drawn reads the fonts the application owns; it ends before anything goes.
    xong_.waitForFinished();
}

void BangSong::can() {
    canVe_ = true;
    if (isVisible() && !dangVe_) batDau();
}

void BangSong::batDau() {
    canVe_ = false;
    if (khay_) {
        kieu_ = KieuBang::theoMa(khay_->caiDat().bangMau);
        du_ = khay_->duLieuBang();
    }
    const QSizeF co = size();
    const qreal tiLe = devicePixelRatioF();
    if (co.isEmpty()) return;
    dangVe_ = true;
    const auto ve = [](std::shared_ptr<BangPhuView> bang, KieuBang k, DuLieuBang du, QSizeF co, qreal tiLe,
                       QImage anh) {
        const QSize diem(qCeil(co.width() * tiLe), qCeil(co.height() * tiLe));
        if (anh.size() != diem) anh = QImage(diem, QImage::Format_RGB32);
        anh.setDevicePixelRatio(tiLe);
        bang->datKieu(k);
        bang->datDuLieu(std::move(du));
        QPainter p(&anh);
        bang->ve(p, co);
        p.end();
        return anh;
    };
    xong_.setFuture(QtConcurrent::run(ve, ve_, kieu_, du_, co, tiLe, std::exchange(cu_, QImage())));
}

void BangSong::daXong() {
    dangVe_ = false;
    QImage moi = xong_.result();
    if (moi.size() == (QSizeF(size()) * devicePixelRatioF()).toSize() || khung_.isNull()) {
        cu_ = std::exchange(khung_, std::move(moi));
        update();
        emit daVeDoi();
    }
    if (canVe_) batDau();
}

void BangSong::paintEvent(QPaintEvent* e) {
    QPainter p(this);
    const QRect r = e->rect();
    if (khung_.isNull()) {
        // Until the first frame is done: the style's background.
        p.fillRect(r, kieu_.nen);
        return;
    }
    const qreal tiLe = khung_.devicePixelRatio();
    p.drawImage(QRectF(r), khung_, QRectF(r.x() * tiLe, r.y() * tiLe, r.width() * tiLe, r.height() * tiLe));
}

void BangSong::resizeEvent(QResizeEvent* e) {
    QWidget::resizeEvent(e);
    can();
}

void BangSong::showEvent(QShowEvent* e) {
    QWidget::showEvent(e);
    can();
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

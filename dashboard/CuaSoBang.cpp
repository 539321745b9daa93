#include "dashboard/CuaSoBang.h"

#include "app/Khay.h"
#include "dashboard/model/KieuBang.h"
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
    connect(&khay, &Khay::duLieuBangDoi, this, [this] { can(false); });
    connect(&khay, &Khay::caiDatDoi, this, [this] { can(true); });
    connect(&xong_, &QFutureWatcher<QImage>::finished, this, &BangSong::daXong);
}

BangSong::~BangSong() {
    // The frame being drawn reads the fonts the application owns; it ends before anything goes.
    xong_.waitForFinished();
}

void BangSong::can(bool toanBo) {
    canVe_ = true;
    // A new style, size or language: every frame kept so far is of another board.
    if (toanBo) ++theHe_;
    if (isVisible() && !dangVe_) batDau();
}

void BangSong::batDau() {
    const QSizeF co = size();
    const qreal tiLe = devicePixelRatioF();
    if (co.isEmpty()) return;
    canVe_ = false;
    const DuLieuBang truoc = du_;
    if (khay_) {
        kieu_ = KieuBang::theoMa(khay_->caiDat().bangMau);
        du_ = khay_->duLieuBang();
    }
    const qint64 phut = BangPhuView::gioChayHeThong() / 60;
    const QSize diem(qCeil(co.width() * tiLe), qCeil(co.height() * tiLe));
    // The buffer drawn over holds the frame before the one on screen: when both are of this
    // board, it is brought up to date in what the frame on screen changed and in what this one
    // changes; otherwise it is drawn whole.
    const bool cuaBangNay = khungTheHe_ == theHe_ && cuTheHe_ == theHe_ && khung_.size() == diem && cu_.size() == diem;
    const QRegion moi = khungTheHe_ == theHe_ ? ve_->vungVeLai(co, BangPhuView::oDoi(truoc, du_, phutChay_, phut))
                                              : QRegion(QRect(QPoint(0, 0), co.toSize()));
    phutChay_ = phut;
    // Nothing that shows has changed.
    if (khungTheHe_ == theHe_ && moi.isEmpty()) return;
    const QRegion doi = cuaBangNay ? moi + vungTruoc_ : QRegion();
    vungTruoc_ = moi;
    vungVe_ = cuaBangNay ? doi : QRegion(rect());
    theHeVe_ = theHe_;
    dangVe_ = true;
    // Everything travels inside the job and is moved, never copied, on the way: a second
    // reference to the buffer would make the painter copy the whole frame before drawing on it.
    auto ve = [bang = ve_, k = kieu_, du = du_, co, tiLe, diem, anh = std::exchange(cu_, QImage()),
               vung = QRegion(doi)]() mutable {
        if (anh.size() != diem) {
            anh = QImage(diem, QImage::Format_RGB32);
            vung = QRegion();
        }
        anh.setDevicePixelRatio(tiLe);
        bang->datKieu(k);
        bang->datDuLieu(std::move(du));
        QPainter p(&anh);
        bang->ve(p, co, vung);
        p.end();
        return std::move(anh);
    };
    xong_.setFuture(QtConcurrent::run(std::move(ve)));
}

void BangSong::daXong() {
    dangVe_ = false;
    QImage moi = xong_.result();
    cu_ = std::exchange(khung_, std::move(moi));
    cuTheHe_ = std::exchange(khungTheHe_, theHeVe_);
    update(vungVe_);
    emit daVeDoi();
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
    can(true);
}

void BangSong::showEvent(QShowEvent* e) {
    QWidget::showEvent(e);
    can(true);
}

CuaSoBang::CuaSoBang(Khay& khay, std::shared_ptr<WindowStates> trangThai)
    : QWidget(nullptr, Qt::Window | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint | Qt::NoDropShadowWindowHint),
      trangThai_(std::move(trangThai)), song_(new BangSong(khay, this)) {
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

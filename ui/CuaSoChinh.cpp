/*
 * Hosts the content view in a frameless window and does the work of a system frame: the view's
 * signals close, minimise and zoom it, and an application-wide event filter sets resize cursors
 * and starts resizes at the edges. Moves and resizes restart a single-shot timer whose timeout
 * writes the geometry. Hiding writes at once, while quitting and destruction write only if the
 * timer is still running.
 */
#include "ui/CuaSoChinh.h"

#include "ui/CuaSoChinhView.h"

#include <QApplication>
#include <QMouseEvent>
#include <QScreen>
#include <QStandardPaths>
#include <QVBoxLayout>
#include <QWindow>

CuaSoChinh::CuaSoChinh(Khay& khay, DieuHuong& dh, TuyChon tuyChon)
    : QWidget(nullptr, Qt::Window | Qt::FramelessWindowHint) {
    setWindowTitle(QStringLiteral("Quorvel"));
    setMinimumSize(rongNhoNhat, caoNhoNhat);
    setMouseTracking(true);
    if (tuyChon.trongSuot) setAttribute(Qt::WA_TranslucentBackground);

    view_ = new CuaSoChinhView(khay, dh, false, this);
    view_->datTrongSuot(tuyChon.trongSuot);
    connect(view_, &CuaSoChinhView::dongCuaSo, this, &QWidget::close);
    connect(view_, &CuaSoChinhView::thuNho, this, &QWidget::showMinimized);
    connect(view_, &CuaSoChinhView::phongTo, this, [this] { isMaximized() ? showNormal() : showMaximized(); });
    auto* lo = new QVBoxLayout(this);
    lo->setContentsMargins(0, 0, 0, 0);
    lo->addWidget(view_);

    const QString file = tuyChon.fileLuu.isEmpty() ? fileLuuMacDinh() : tuyChon.fileLuu;
    luu_ = std::make_unique<QSettings>(file, QSettings::IniFormat);
    resize(rongDau, caoDau);
    if (const QScreen* s = QGuiApplication::primaryScreen())
        move(s->availableGeometry().center() - QPoint(rongDau / 2, caoDau / 2));
    // A saved frame wins over the centring, so the centring only holds on the first launch.
    restoreGeometry(luu_->value(QString::fromLatin1(tenLuu)).toByteArray());
    // Until this is set, moveEvent and resizeEvent leave the timer alone and luu writes nothing.
    daDat_ = true;
    choLuu_.setSingleShot(true);
    choLuu_.setInterval(tuyChon.choLuuMs);
    connect(&choLuu_, &QTimer::timeout, this, &CuaSoChinh::luu);
    // The window lives until the program ends; a quit right after a drag still keeps its place.
    connect(qApp, &QCoreApplication::aboutToQuit, this, [this] {
        if (choLuu_.isActive()) luu();
    });

    // On the application rather than on this window, because child widgets cover the edge strips
    // and receive the mouse events there.
    qApp->installEventFilter(this);
}

CuaSoChinh::~CuaSoChinh() {
    qApp->removeEventFilter(this);
    if (choLuu_.isActive()) luu();
}

QString CuaSoChinh::fileLuuMacDinh() {
    return QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation) +
           QStringLiteral("/Quorvel/cua-so.ini");
}

Qt::Edges CuaSoChinh::canhTai(const QPoint& p) const {
    Qt::Edges e;
    if (isMaximized()) return e;
    // At a width of 1080 the left strip is x below 6 and the right one x from 1074 on; in a corner
    // two edges are set together.
    if (p.x() < canh) e |= Qt::LeftEdge;
    if (p.x() >= width() - canh) e |= Qt::RightEdge;
    if (p.y() < canh) e |= Qt::TopEdge;
    if (p.y() >= height() - canh) e |= Qt::BottomEdge;
    return e;
}

bool CuaSoChinh::eventFilter(QObject* o, QEvent* e) {
    // Presses near an edge resize the window, whichever of its widgets lies there.
    if (e->type() != QEvent::MouseButtonPress && e->type() != QEvent::MouseMove) return false;
    auto* w = qobject_cast<QWidget*>(o);
    // Menus, dialogs and other top-level windows have a different window() and pass through
    // untouched.
    if (!w || w->window() != this || !w->isWidgetType()) return false;
    auto* m = static_cast<QMouseEvent*>(e);
    // The event's local position belongs to whichever widget received it, so the global one is
    // mapped into this window.
    const Qt::Edges canhO = canhTai(mapFromGlobal(m->globalPosition().toPoint()));
    if (e->type() == QEvent::MouseMove) {
        if (m->buttons() != Qt::NoButton) return false;
        const bool ngang = canhO & (Qt::LeftEdge | Qt::RightEdge), doc = canhO & (Qt::TopEdge | Qt::BottomEdge);
        const bool cheoXuoi = canhO == (Qt::LeftEdge | Qt::TopEdge) || canhO == (Qt::RightEdge | Qt::BottomEdge);
        if (ngang && doc)
            setCursor(cheoXuoi ? Qt::SizeFDiagCursor : Qt::SizeBDiagCursor);
        else if (ngang)
            setCursor(Qt::SizeHorCursor);
        else if (doc)
            setCursor(Qt::SizeVerCursor);
        else
            unsetCursor();
        return false;
    }
    if (m->button() != Qt::LeftButton || !canhO || !windowHandle()) return false;
    // Returning true afterwards keeps the press from the widget underneath, so a button lying in
    // the strip is not pressed as well.
    windowHandle()->startSystemResize(canhO);
    return true;
}

void CuaSoChinh::moveEvent(QMoveEvent* e) {
    QWidget::moveEvent(e);
    if (daDat_) choLuu_.start();
}

void CuaSoChinh::resizeEvent(QResizeEvent* e) {
    QWidget::resizeEvent(e);
    if (daDat_) choLuu_.start();
}

void CuaSoChinh::hideEvent(QHideEvent* e) {
    QWidget::hideEvent(e);
    luu();
}

void CuaSoChinh::luu() {
    // Stopped first, so that after a write on hiding, neither quitting nor the destructor finds
    // the timer active and writes again.
    choLuu_.stop();
    if (!daDat_ || !luu_) return;
    luu_->setValue(QString::fromLatin1(tenLuu), saveGeometry());
    luu_->sync();
}

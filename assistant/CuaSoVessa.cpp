#include "assistant/CuaSoVessa.h"

#include "assistant/VessaModel.h"
#include "assistant/VessaView.h"
#include "core/NgonNgu.h"
#include "ui/CheDoMau.h"
#include "ui/MauSac.h"
#include "ui/NutTron.h"
#include "ui/TimCheDo.h"

#include <QCloseEvent>
#include <QApplication>
#include <QCursor>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QPainterPath>
#include <QRegion>
#include <QScreen>
#include <QTimer>
#include <QVBoxLayout>

#include <algorithm>

CuaSoVessa::CuaSoVessa(std::unique_ptr<VessaModel> model, TuyChon tuyChon)
    : QWidget(nullptr, Qt::Tool | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint), model_(std::move(model)),
      tc_(std::move(tuyChon)) {
    setWindowTitle(QStringLiteral("Vessa"));
    view_ = new VessaView(*model_, this);
    view_->datBoGoc(boGoc);
    view_->datNenDac(true);
    auto* lo = new QVBoxLayout(this);
    lo->setContentsMargins(0, 0, 0, 0);
    lo->addWidget(view_);
    // The window's own close button, in the room the header leaves at the top.
    auto* nut = new NutTron(QStringLiteral("xmark"), 24, view_);
    nut->setFixedSize(24, 24);
    nut->move(rong - 10 - 24, 4);
    nut->setFocusPolicy(Qt::NoFocus);
    nut->setToolTip(NgonNgu::chon(QStringLiteral("Đóng"), QStringLiteral("Close")));
    connect(nut, &NutCoBan::bam, this, &QWidget::hide);
    nutDong_ = nut;
    if (tc_.cheDoMau) tc_.cheDoMau->ganVao(this);
    setFixedSize(rong, cao);
    qApp->installEventFilter(this);
}

CuaSoVessa::~CuaSoVessa() {
    qApp->removeEventFilter(this);
}

std::optional<QPoint> CuaSoVessa::noiDat(QPoint chuot, const QList<Vung>& manHinh, std::optional<Vung> chinh,
                                         QSize kich) {
    std::optional<Vung> dich = chinh;
    const auto tim =
        std::find_if(manHinh.begin(), manHinh.end(), [&](const Vung& v) { return v.khung.contains(chuot); });
    if (tim != manHinh.end()) dich = *tim;
    if (!dich) return std::nullopt;
    const QRect& v = dich->nhin;
    const qreal cach = std::max(0.125 * v.height(), 40.0);
    return QPoint(v.x() + (v.width() - kich.width()) / 2, v.y() + qRound(cach));
}

void CuaSoVessa::mo() {
    QList<Vung> ds;
    for (const QScreen* s : QGuiApplication::screens()) ds.append({s->geometry(), s->availableGeometry()});
    std::optional<Vung> chinh;
    if (const QScreen* s = QGuiApplication::primaryScreen()) chinh = Vung{s->geometry(), s->availableGeometry()};
    const QPoint chuot = tc_.chuot ? tc_.chuot() : QCursor::pos();
    if (const std::optional<QPoint> o = noiDat(chuot, ds, chinh, size())) move(*o);
    // Glass or solid by whether a compositor runs now, not when the program started: one may
    // have come or gone since the last showing. Glass needs a visual with alpha, which only a new
    // native window gets (a window whose visual changes in place is not drawn again in full), so
    // the hidden window is made anew when the answer changes; the conversation stays.
    const bool trong = tc_.coCompositor && tc_.coCompositor();
    if (!kieu_ || *kieu_ != trong) {
        if (kieu_ && internalWinId()) destroy();
        kieu_ = trong;
        datTrongSuot(trong);
    }
    if (!isVisible()) {
        winId();
        // Stated again on every showing: a window manager may drop a window's states when it is
        // withdrawn.
        if (tc_.giuTren) tc_.giuTren(windowHandle());
        // A solid panel is its ground colour from the moment it is mapped, whatever lies under it
        // and however busy the program is; glass stays clear until drawn, the compositor showing
        // through.
        if (!*kieu_ && tc_.toNen) tc_.toNen(windowHandle(), GiaoDien::kinh(GiaoDien::cheDo(this)).nenDuoi);
    }
    show();
    raise();
    activateWindow();
}

void CuaSoVessa::keyPressEvent(QKeyEvent* e) {
    if (e->key() == Qt::Key_Escape) {
        hide();
        return;
    }
    QWidget::keyPressEvent(e);
}

bool CuaSoVessa::eventFilter(QObject* o, QEvent* e) {
    // Qt's quit closes the shown windows one by one and is cancelled by the first that refuses;
    // the windows are asked in no fixed order. The quit's closes come while it is delivered.
    if (o == qApp && e->type() == QEvent::Quit) {
        thoat_ = true;
        QTimer::singleShot(0, this, [this] { thoat_ = false; });
    }
    return QWidget::eventFilter(o, e);
}

void CuaSoVessa::closeEvent(QCloseEvent* e) {
    if (thoat_) {
        QWidget::closeEvent(e);
        return;
    }
    // A close from outside (the window manager) only hides it too: closing would destroy the
    // native window, and with it the hints and the drawn contents the next showing relies on.
    e->ignore();
    hide();
}

void CuaSoVessa::resizeEvent(QResizeEvent* e) {
    QWidget::resizeEvent(e);
    catGoc();
}

void CuaSoVessa::datTrongSuot(bool trong) {
    setAttribute(Qt::WA_TranslucentBackground, trong);
    // Without a compositor a pixel of the window is shown as it stands, its alpha ignored: the
    // ground is solid and the corners are cut from the window itself.
    view_->datNenDac(!trong);
    catGoc();
}

void CuaSoVessa::catGoc() {
    if (testAttribute(Qt::WA_TranslucentBackground)) {
        clearMask();
        return;
    }
    QPainterPath goc;
    goc.addRoundedRect(QRectF(rect()), boGoc, boGoc);
    setMask(QRegion(goc.toFillPolygon().toPolygon()));
}

std::function<std::unique_ptr<CongVessa>(TaiKhoan&, std::function<std::optional<QJsonObject>()>, std::function<void()>)>
CuaSoVessa::nhaMay(TuyChon tuyChon) {
    return [tuyChon](TaiKhoan& taiKhoan, std::function<std::optional<QJsonObject>()> layPc,
                     std::function<void()> moTaiKhoan) -> std::unique_ptr<CongVessa> {
        auto model = std::make_unique<VessaModel>(taiKhoan, std::move(layPc), std::move(moTaiKhoan));
        return std::make_unique<CuaSoVessa>(std::move(model), tuyChon);
    };
}

#include "translate/BongDich.h"

#include "core/Chu.h"
#include "core/ChuNgoai.h"
#include "core/NgonNgu.h"
#include "platform/Pasteboard.h"
#include "ui/ChuVe.h"
#include "ui/GiaoDien.h"

#include <QCursor>
#include <QGuiApplication>
#include <QLinearGradient>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QScreen>
#include <QVBoxLayout>

#include <algorithm>

namespace {

constexpr int khoangDong = 6;
constexpr int dongToiDa = 8;
constexpr int rongChu = BongView::rong - 2 * BongView::le;
// What eight lines of the body can ever show: no glyph of its 13 px font is narrower than a thin
// space (a fifth of an em, 2.6 px), so a line holds at most 136 characters.
constexpr qsizetype chuToiDa = dongToiDa * 136;

ChuVe* doan(qreal co, int trongLuong, QColor mau, QWidget* cha) {
    auto* v = new ChuVe(QString(), co, trongLuong, &GiaoDien::Kinh::chu, cha);
    v->setMauRieng(mau);
    v->setXuongDong(true);
    v->setDongToiDa(dongToiDa);
    // At its own width from the start, so a text is laid out once, at the width it is drawn.
    v->resize(rongChu, v->height());
    return v;
}

}  // namespace

void BongModel::dat(const QString& tieuDe, const QString& noiDung, const QString& chuDuoi, bool coBanDich) {
    tieuDe_ = tieuDe;
    noiDung_ = noiDung;
    chuDuoi_ = chuDuoi;
    coBanDich_ = coBanDich;
    emit doi();
}

void BongModel::datChuDuoi(const QString& chuDuoi) {
    chuDuoi_ = chuDuoi;
    emit doi();
}

BongView::BongView(BongModel& m, std::function<void()> bam, QWidget* parent)
    : QWidget(parent, Qt::Tool | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint | Qt::WindowDoesNotAcceptFocus |
                          Qt::NoDropShadowWindowHint),
      m_(m), bam_(std::move(bam)) {
    setAttribute(Qt::WA_ShowWithoutActivating);
    setAttribute(Qt::WA_TranslucentBackground);
    setFocusPolicy(Qt::NoFocus);
    setFixedWidth(rong);
    auto* cot = new QVBoxLayout(this);
    cot->setContentsMargins(le, le, le, le);
    cot->setSpacing(khoangDong);
    tieuDe_ = doan(11, QFont::Bold, GiaoDien::timNhat, this);
    noiDung_ = doan(13, QFont::Normal, Qt::white, this);
    noiDung_->setChonDuoc(true);
    chuDuoi_ = doan(10.5, QFont::Normal, QColor(150, 166, 200), this);
    cot->addWidget(tieuDe_);
    cot->addWidget(noiDung_);
    cot->addWidget(chuDuoi_);
    cot->addStretch(1);
    connect(&m_, &BongModel::doi, this, &BongView::capNhat);
    capNhat();
}

void BongView::capNhat() {
    tieuDe_->setChu(m_.tieuDe());
    // No more than eight lines show; a click still copies the whole translation.
    noiDung_->setChu(ChuNgoai::than(m_.noiDung(), chuToiDa));
    chuDuoi_->setChu(m_.chuDuoi());
    chuDuoi_->setVisible(!m_.chuDuoi().isEmpty());
    update();
}

int BongView::caoVua() const {
    const int w = rongChu;
    int h = 2 * le + tieuDe_->heightForWidth(w) + khoangDong + noiDung_->heightForWidth(w);
    if (!m_.chuDuoi().isEmpty()) h += khoangDong + chuDuoi_->heightForWidth(w);
    return h;
}

void BongView::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QRectF r = QRectF(rect());
    QPainterPath nen;
    nen.addRoundedRect(r, 12, 12);
    p.fillPath(nen, QColor(22, 30, 60));
    // The border lies inside the shape: a 1.5 line on a rectangle inset by half of it.
    QPainterPath vien;
    vien.addRoundedRect(r.adjusted(0.75, 0.75, -0.75, -0.75), 11.25, 11.25);
    p.setPen(QPen(QBrush(GiaoDien::theoKhung(GiaoDien::gradient(), r)), 1.5));
    p.drawPath(vien);
}

void BongView::mouseReleaseEvent(QMouseEvent* e) {
    if (e->button() == Qt::LeftButton && rect().contains(e->position().toPoint()) && bam_) bam_();
}

BongDich::BongDich(std::shared_ptr<Pasteboard> banTam, QObject* parent) : QObject(parent), banTam_(std::move(banTam)) {
    QPointer<BongDich> self(this);
    cuaSo_ = std::make_unique<BongView>(model_, [self] {
        if (self) self->bam();
    });
    cuaSo_->resize(BongView::rong, 100);
    // A selection in the body is copied where a click copies the translation.
    cuaSo_->noiDung()->setChep([self](const QString& s) {
        if (self && self->banTam_) self->banTam_->setText(s);
    });
    anHen_.setSingleShot(true);
    connect(&anHen_, &QTimer::timeout, this, &BongDich::het);
}

BongDich::~BongDich() = default;

bool BongDich::dangHien() const {
    return cuaSo_->isVisible();
}

void BongDich::hienThongBao(const QString& s, bool giuLau) {
    model_.dat(NgonNgu::chon(QStringLiteral("Dịch nhanh"), QStringLiteral("Quick translate")), s, QString(), false);
    mo(giuLau ? 10 : 2.5);
}

void BongDich::hienBanDich(const QString& tieuDe, const QString& noiDung, const QString& chuDuoi) {
    model_.dat(tieuDe, noiDung, chuDuoi, true);
    // The time stops growing at 12 s, so a long body is counted no further than that.
    mo(thoiGianBanDich(Chu::soKyTu(noiDung, 300)));
}

double BongDich::thoiGianBanDich(qsizetype n) {
    return std::min(12.0, std::max(4.0, double(n) * 0.045 + 2.5));
}

void BongDich::bam() {
    if (model_.coBanDich()) {
        if (banTam_) banTam_->setText(model_.noiDung());
        model_.datChuDuoi(NgonNgu::chon(QStringLiteral("Đã chép bản dịch"), QStringLiteral("Translation copied")));
    }
    mo(1.2);
}

QRect BongDich::vungDuoiTro(QPoint p) {
    for (QScreen* s : QGuiApplication::screens())
        if (s->geometry().contains(p)) return s->availableGeometry();
    if (QScreen* s = QGuiApplication::primaryScreen()) return s->availableGeometry();
    return QRect(0, 0, 1440, 900);
}

QRect BongDich::viTri(QPoint p, QRect vung, int cao) {
    int x = p.x() + 16;
    if (x <= vung.left() + 8) x = vung.left() + 8;
    x = std::min(x, vung.left() + vung.width() - BongView::rong - 8);
    int y = p.y() + 22;
    if (y + cao > vung.top() + vung.height() - 8) y = p.y() - 12 - cao;
    return QRect(x, y, BongView::rong, cao);
}

void BongDich::mo(double giay) {
    const QPoint p = QCursor::pos();
    const int cao = std::min(260, std::max(60, cuaSo_->caoVua()));
    cuaSo_->setGeometry(viTri(p, vungDuoiTro(p), cao));
    cuaSo_->show();
    cuaSo_->raise();
    cuaSo_->update();
    daGiaHan_ = false;
    anHen_.start(qRound(giay * 1000));
    emit daHien();
}

void BongDich::het() {
    if (!daGiaHan_ && cuaSo_->geometry().contains(QCursor::pos())) {
        daGiaHan_ = true;
        anHen_.start(2000);
        return;
    }
    anHen_.stop();
    cuaSo_->hide();
}

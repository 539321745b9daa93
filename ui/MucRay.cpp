#include "ui/MucRay.h"

#include "core/NgonNgu.h"
#include "ui/GiaoDien.h"

#include <QFontMetricsF>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>

namespace {

// The row's and the box's background: the chosen fill, else the hover fill, else nothing.
void veNen(QPainter& p, const QRectF& khung, const GiaoDien::Kinh& k, bool chon, bool hover) {
    if (!chon && !hover) return;
    p.setPen(Qt::NoPen);
    p.setBrush(chon ? k.chon : k.the);
    p.drawRoundedRect(khung, 10, 10);
}

// A press inside starts a click; the release inside finishes it (a press outside any button
// falls through to the window, which moves it).
bool trong(const QWidget* w, const QMouseEvent* e) {
    return e->button() == Qt::LeftButton && w->rect().contains(e->position().toPoint());
}

}  // namespace

MucRay::MucRay(QString icon, QString chu, bool chon, std::function<void()> bam, QWidget* parent)
    : QWidget(parent), icon_(std::move(icon)), chu_(std::move(chu)), chon_(chon), bam_(std::move(bam)) {
    setFixedSize(rong, cao);
    setAttribute(Qt::WA_Hover);
    setCursor(Qt::PointingHandCursor);
}

void MucRay::datChon(bool chon) {
    if (chon_ == chon) return;
    chon_ = chon;
    update();
}

void MucRay::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const GiaoDien::Kinh& k = GiaoDien::kinh(GiaoDien::cheDo(this));
    veNen(p, rect(), k, chon_, hover_);
    const QColor mau = chon_ ? k.chu : k.chuNhat;

    // Symbol over label, 6 apart, the pair centred.
    const qreal kh = GiaoDien::kichKyHieu(19);
    QFont f = GiaoDien::font(11, QFont::DemiBold);
    const qreal rongChu = QFontMetricsF(f).horizontalAdvance(chu_);
    const qreal cho = rong - 4;
    // Too wide: shrink down to 0.8 of the size, then cut.
    if (rongChu > cho) f = GiaoDien::font(11 * std::max(0.8, cho / rongChu), QFont::DemiBold);
    const QFontMetricsF fm(f);
    const qreal caoChu = fm.height();
    const qreal y0 = (cao - (kh + 6 + caoChu)) / 2;
    GiaoDien::veKyHieu(p, QRectF((rong - kh) / 2, y0, kh, kh), icon_, 19, QFont::Medium, mau);
    p.setFont(f);
    p.setPen(mau);
    const QRectF khungChu(2, y0 + kh + 6, cho, caoChu);
    p.drawText(khungChu, Qt::AlignHCenter | Qt::AlignTop, fm.elidedText(chu_, Qt::ElideRight, cho));
}

void MucRay::mousePressEvent(QMouseEvent* e) {
    if (e->button() == Qt::LeftButton) e->accept();
    else e->ignore();
}

void MucRay::mouseReleaseEvent(QMouseEvent* e) {
    if (trong(this, e) && bam_) bam_();
}

void MucRay::enterEvent(QEnterEvent*) {
    hover_ = true;
    update();
}

void MucRay::leaveEvent(QEvent*) {
    hover_ = false;
    update();
}

OTaiKhoan::OTaiKhoan(std::function<void()> bam, QWidget* parent) : QWidget(parent), bam_(std::move(bam)) {
    setFixedSize(rong, cao);
    setAttribute(Qt::WA_Hover);
    setCursor(Qt::PointingHandCursor);
    datTaiKhoan(false, std::nullopt, {});
}

void OTaiKhoan::datTaiKhoan(bool coToken, const std::optional<QString>& ten, const QImage& anh) {
    if (!coToken) {
        nhan_ = NgonNgu::chon(QStringLiteral("Đăng nhập"), QStringLiteral("Sign in"));
        tenAnh_.clear();
    } else if (!ten) {
        nhan_ = NgonNgu::chon(QStringLiteral("Tài khoản"), QStringLiteral("Account"));
        tenAnh_.clear();
    } else {
        nhan_ = *ten;
        tenAnh_ = *ten;
    }
    anh_ = anh;
    update();
}

void OTaiKhoan::datChuaDoc(int chuaDoc) {
    if (chuaDoc_ == chuaDoc) return;
    chuaDoc_ = chuaDoc;
    update();
}

void OTaiKhoan::datChon(bool chon) {
    if (chon_ == chon) return;
    chon_ = chon;
    update();
}

QRectF OTaiKhoan::khungAnh() const {
    const qreal caoChu = QFontMetricsF(GiaoDien::font(11, QFont::DemiBold)).height();
    const qreal y0 = (cao - (coAnh + 6 + caoChu)) / 2;
    return QRectF((rong - coAnh) / 2.0, y0, coAnh, coAnh);
}

QRectF OTaiKhoan::khungCham() const {
    // 11 across, its top-trailing corner 2 beyond the avatar's.
    const QRectF a = khungAnh();
    return QRectF(a.right() + 2 - 11, a.top() - 2, 11, 11);
}

void OTaiKhoan::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setRenderHint(QPainter::SmoothPixmapTransform);
    const GiaoDien::Kinh& k = GiaoDien::kinh(GiaoDien::cheDo(this));
    veNen(p, rect(), k, chon_, hover_);

    // The avatar: the picture, else the name's first letter (or a person) on the brand gradient.
    const QRectF a = khungAnh();
    QPainterPath tron;
    tron.addEllipse(a);
    if (!anh_.isNull()) {
        p.save();
        p.setClipPath(tron);
        p.drawImage(a, anh_);
        p.restore();
    } else {
        p.setPen(Qt::NoPen);
        p.setBrush(GiaoDien::gradient());
        p.drawEllipse(a);
        if (tenAnh_.isEmpty()) {
            GiaoDien::veKyHieu(p, a, QStringLiteral("person.fill"), coAnh * 0.42, QFont::Normal, QColor(Qt::white));
        } else {
            p.setFont(GiaoDien::font(coAnh * 0.42, QFont::Bold));
            p.setPen(Qt::white);
            p.drawText(a, Qt::AlignCenter, tenAnh_.left(1).toUpper());
        }
    }
    p.setBrush(Qt::NoBrush);
    p.setPen(QPen(QColor(255, 255, 255, 89), 1));
    p.drawEllipse(a.adjusted(0.5, 0.5, -0.5, -0.5));

    if (chuaDoc_ >= 1) {
        const QRectF c = khungCham();
        p.setPen(Qt::NoPen);
        p.setBrush(GiaoDien::hong);
        p.drawEllipse(c);
        p.setBrush(Qt::NoBrush);
        p.setPen(QPen(Qt::white, 1.5));
        p.drawEllipse(c.adjusted(0.75, 0.75, -0.75, -0.75));
    }

    const QFont f = GiaoDien::font(11, QFont::DemiBold);
    p.setFont(f);
    p.setPen(chon_ ? k.chu : k.chuNhat);
    const QRectF khungChu((rong - 86) / 2.0, a.bottom() + 6, 86, QFontMetricsF(f).height());
    p.drawText(khungChu, Qt::AlignHCenter | Qt::AlignTop, QFontMetricsF(f).elidedText(nhan_, Qt::ElideRight, 86));
}

void OTaiKhoan::mousePressEvent(QMouseEvent* e) {
    if (e->button() == Qt::LeftButton) e->accept();
    else e->ignore();
}

void OTaiKhoan::mouseReleaseEvent(QMouseEvent* e) {
    if (trong(this, e) && bam_) bam_();
}

void OTaiKhoan::enterEvent(QEnterEvent*) {
    hover_ = true;
    update();
}

void OTaiKhoan::leaveEvent(QEvent*) {
    hover_ = false;
    update();
}

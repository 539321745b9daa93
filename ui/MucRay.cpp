#include "ui/MucRay.h"

#include "core/NgonNgu.h"
#include "ui/AnhDaiDien.h"
#include "ui/GiaoDien.h"

#include <QFontMetricsF>
#include <QPainter>

NutRay::NutRay(QSize co, bool chon, std::function<void()> bam, QWidget* parent) : NutCoBan(parent), chon_(chon) {
    setFixedSize(co);
    if (bam) connect(this, &NutCoBan::bam, this, std::move(bam));
}

void NutRay::datChon(bool chon) {
    if (chon_ == chon) return;
    chon_ = chon;
    update();
}

void NutRay::veNen(QPainter& p) const {
    if (!chon_ && !dangHover()) return;
    const GiaoDien::Kinh& k = GiaoDien::kinh(GiaoDien::cheDo(this));
    p.setPen(Qt::NoPen);
    p.setBrush(chon_ ? k.chon : k.the);
    p.drawRoundedRect(rect(), 10, 10);
}

MucRay::MucRay(QString icon, QString chu, bool chon, std::function<void()> bam, QWidget* parent)
    : NutRay(QSize(rong, cao), chon, std::move(bam), parent), icon_(std::move(icon)), chu_(std::move(chu)) {}

void MucRay::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const GiaoDien::Kinh& k = GiaoDien::kinh(GiaoDien::cheDo(this));
    veNen(p);
    const QColor mau = chon() ? k.chu : k.chuNhat;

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

namespace {

// The unread dot: pink with a white ring inside its edge, over the avatar's corner.
class ChamChuaDoc : public QWidget {
public:
    explicit ChamChuaDoc(QWidget* parent) : QWidget(parent) { setAttribute(Qt::WA_TransparentForMouseEvents); }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        const QRectF c = rect();
        p.setPen(Qt::NoPen);
        p.setBrush(GiaoDien::hong);
        p.drawEllipse(c);
        p.setBrush(Qt::NoBrush);
        p.setPen(QPen(Qt::white, 1.5));
        p.drawEllipse(c.adjusted(0.75, 0.75, -0.75, -0.75));
    }
};

}  // namespace

OTaiKhoan::OTaiKhoan(std::function<void()> bam, QWidget* parent)
    : NutRay(QSize(rong, cao), false, std::move(bam), parent) {
    anh_ = new AnhDaiDien(QImage(), QString(), coAnh, this);
    anh_->setAttribute(Qt::WA_TransparentForMouseEvents);
    anh_->setGeometry(khungAnh().toRect());
    cham_ = new ChamChuaDoc(this);
    cham_->setGeometry(khungCham().toRect());
    cham_->hide();
    datTaiKhoan(false, std::nullopt, {});
}

void OTaiKhoan::datTaiKhoan(bool coToken, const std::optional<QString>& ten, const QImage& anh) {
    QString nhan;
    QString tenAnh;
    if (!coToken) {
        nhan = NgonNgu::chon(QStringLiteral("Đăng nhập"), QStringLiteral("Sign in"));
    } else if (!ten) {
        nhan = NgonNgu::chon(QStringLiteral("Tài khoản"), QStringLiteral("Account"));
    } else {
        nhan = *ten;
        tenAnh = *ten;
    }
    anh_->setAnh(anh);
    anh_->setTen(tenAnh);
    if (nhan == nhan_ && tenAnh == tenAnh_) return;
    nhan_ = nhan;
    tenAnh_ = tenAnh;
    update();
}

void OTaiKhoan::datChuaDoc(int chuaDoc) {
    // One unread notification or many: the same dot, without a number.
    cham_->setVisible(chuaDoc >= 1);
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
    const GiaoDien::Kinh& k = GiaoDien::kinh(GiaoDien::cheDo(this));
    veNen(p);

    const QRectF a = khungAnh();
    const QFont f = GiaoDien::font(11, QFont::DemiBold);
    p.setFont(f);
    p.setPen(chon() ? k.chu : k.chuNhat);
    const QRectF khungChu((rong - 86) / 2.0, a.bottom() + 6, 86, QFontMetricsF(f).height());
    p.drawText(khungChu, Qt::AlignHCenter | Qt::AlignTop, QFontMetricsF(f).elidedText(nhan_, Qt::ElideRight, 86));
}

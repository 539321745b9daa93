/*
 * Shows the account as an avatar with an unread dot, both child widgets, above a label painted
 * here. khungAnh is the base of the layout: the dot and the label are placed from it. datTaiKhoan
 * chooses the texts and passes the picture on, while datChuaDoc only shows or hides the dot.
 */
#include "ui/OTaiKhoan.h"

#include "core/NgonNgu.h"
#include "ui/AnhDaiDien.h"
#include "ui/ChuVe.h"
#include "ui/GiaoDien.h"
#include "ui/MotDong.h"

#include <QFontMetricsF>
#include <QPainter>

namespace {

// The unread dot: pink with a white ring inside its edge, over the avatar's corner.
class ChamChuaDoc : public QWidget {
public:
    // Mouse events pass through to the button underneath, so a click on the dot still counts as a
    // click on the box.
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
        // Inset by half the pen's width of 1.5, so the whole ring lies inside the widget and is
        // not clipped.
        p.drawEllipse(c.adjusted(0.75, 0.75, -0.75, -0.75));
    }
};

}  // namespace

OTaiKhoan::OTaiKhoan(std::function<void()> bam, QWidget* parent)
    : NutRay(QSize(rong, cao), false, std::move(bam), parent) {
    anh_ = new AnhDaiDien(QImage(), QString(), coAnh, this);
    anh_->setAttribute(Qt::WA_TransparentForMouseEvents);
    anh_->setGeometry(khungAnh().toRect());
    // Created after the avatar, so it is stacked above it.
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
    // Passed on before the early return below, since the picture can change while the texts stay
    // the same.
    anh_->setAnh(anh);
    anh_->setTen(tenAnh);
    // The finished texts are compared, so a changed wording from NgonNgu gets through. An empty
    // nhanHien_ counts as not filled yet.
    if (nhan == nhan_ && tenAnh == tenAnh_ && !nhanHien_.isEmpty()) return;
    nhan_ = nhan;
    tenAnh_ = tenAnh;
    nhanHien_ = MotDong::chu(nhan_);
    update();
}

void OTaiKhoan::datChuaDoc(int chuaDoc) {
    // One unread notification or many: the same dot, without a number.
    cham_->setVisible(chuaDoc >= 1);
}

// Centres avatar, gap of 6 and label height as one block. The font must match the one in
// paintEvent, or the block is off centre.
QRectF OTaiKhoan::khungAnh() const {
    const qreal caoChu = QFontMetricsF(GiaoDien::font(11, QFont::DemiBold)).height();
    const qreal y0 = (cao - (coAnh + 6 + caoChu)) / 2;
    return QRectF((rong - coAnh) / 2.0, y0, coAnh, coAnh);
}

QRectF OTaiKhoan::khungCham() const {
    // 11 across, its top-trailing corner 2 beyond the avatar's.
    const QRectF a = khungAnh();
    // With the avatar's right edge at 70 the dot spans 61 to 72.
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
    // The label may be 86 wide, centred in the box, and hangs 6 below the avatar's computed frame.
    const QRectF khungChu((rong - 86) / 2.0, a.bottom() + 6, 86, QFontMetricsF(f).height());
    ChuVe::veCat(p, khungChu, Qt::AlignHCenter | Qt::AlignTop | Qt::TextSingleLine, nhanHien_, f, 86);
}

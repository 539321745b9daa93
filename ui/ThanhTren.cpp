#include "ui/ThanhTren.h"

#include "core/NgonNgu.h"
#include "ui/DauLogo.h"
#include "ui/GiaoDien.h"
#include "ui/NutTron.h"

#include <QFontMetricsF>
#include <QMouseEvent>
#include <QPainter>

namespace {

enum Vung { nutDong, nutThuNho, nutPhongTo, vungSuKien, vungMay };

constexpr qreal caoVien = 34;
constexpr qreal dem = 14;
constexpr qreal coNut = 12;

QFont fontVien() {
    return GiaoDien::font(12, QFont::DemiBold);
}

QFont fontPhu() {
    return GiaoDien::font(11, QFont::Normal);
}

}  // namespace

ThanhTren::ThanhTren(bool nutCuaSo, QWidget* parent) : QWidget(parent), nutCuaSo_(nutCuaSo) {
    setFixedHeight(cao);
    setMouseTracking(true);
    dauLogo_ = new DauLogo(coLogo, this);
    dauLogo_->resize(dauLogo_->sizeHint());
    banh_ = new NutTron(QStringLiteral("gearshape"), coBanh, this);
    banh_->setToolTip(NgonNgu::chon(QStringLiteral("Chung"), QStringLiteral("General")));
    connect(banh_, &NutTron::bam, this, [this] {
        if (bamBanh) bamBanh();
    });
}

void ThanhTren::resizeEvent(QResizeEvent* e) {
    QWidget::resizeEvent(e);
    dauLogo_->move(QPointF(choNut, (cao - dauLogo_->height()) / 2.0).toPoint());
    banh_->setGeometry(khungBanh().toRect());
}

void ThanhTren::datSuKien(const std::optional<SuKien>& suKien) {
    if (suKien_.has_value() == suKien.has_value() && (!suKien || (suKien_->chu == suKien->chu && suKien_->nong == suKien->nong)))
        return;
    suKien_ = suKien;
    update();
}

void ThanhTren::datMay(const QString& ten, const QString& chu2, bool dangDo) {
    if (tenMay_ == ten && chu2May_ == chu2 && dangDo_ == dangDo) return;
    tenMay_ = ten;
    chu2May_ = chu2;
    dangDo_ = dangDo;
    update();
}

qreal ThanhTren::rongVien(const QString& chu1, const QString& chu2) const {
    qreal r = dem * 2 + 16 + 6 + QFontMetricsF(fontVien()).horizontalAdvance(chu1);
    if (!chu2.isEmpty()) r += 8 + QFontMetricsF(fontPhu()).horizontalAdvance(chu2);
    return r;
}

QRectF ThanhTren::khungLogo() const {
    return QRectF(dauLogo_->geometry());
}

QRectF ThanhTren::khungBanh() const {
    return QRectF(width() - 18 - coBanh, (cao - coBanh) / 2, coBanh, coBanh);
}

QRectF ThanhTren::khungMay() const {
    // The gear, then 10 + 4 + 1 + 4 + 10 for the rule with its padding and the spacing.
    const qreal phai = khungBanh().left() - 10 - 4 - 1 - 4 - 10;
    const qreal r = rongVien(tenMay_, chu2May_);
    return QRectF(phai - r, (cao - caoVien) / 2, r, caoVien);
}

QRectF ThanhTren::khungSuKien() const {
    if (!suKien_) return {};
    const qreal r = rongVien(suKien_->chu, QString());
    return QRectF(khungMay().left() - 10 - r, (cao - caoVien) / 2, r, caoVien);
}

QRectF ThanhTren::khungNut(int i) const {
    return QRectF(14 + i * 20, 14, coNut, coNut);
}

int ThanhTren::vungTai(const QPointF& p) const {
    if (nutCuaSo_)
        for (int i = 0; i < 3; ++i)
            if (khungNut(i).adjusted(-3, -3, 3, 3).contains(p)) return i;
    if (khungSuKien().contains(p)) return vungSuKien;
    if (khungMay().contains(p)) return vungMay;
    return -1;
}

void ThanhTren::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const GiaoDien::Kinh& k = GiaoDien::kinh(GiaoDien::cheDo(this));

    if (nutCuaSo_) {
        const QColor mau[3] = {GiaoDien::hong, GiaoDien::cam, GiaoDien::xanhOk};
        const char* kyHieu[3] = {"xmark", "minus", "arrow.up.right"};
        const bool tren = hover_ >= nutDong && hover_ <= nutPhongTo;
        for (int i = 0; i < 3; ++i) {
            p.setPen(Qt::NoPen);
            p.setBrush(mau[i]);
            p.drawEllipse(khungNut(i));
            if (tren) GiaoDien::veKyHieu(p, khungNut(i), QString::fromLatin1(kyHieu[i]), 9, QFont::Bold, QColor(0, 0, 0, 150));
        }
    }

    const auto vien = [&](const QRectF& r, const QString& chu1, const QString& chu2, const QString& icon,
                          const QColor& mauIcon, bool tren) {
        p.setPen(QPen(k.vien, 1));
        p.setBrush(tren ? k.theHover : k.the);
        p.drawRoundedRect(r.adjusted(0.5, 0.5, -0.5, -0.5), caoVien / 2, caoVien / 2);
        GiaoDien::veKyHieu(p, QRectF(r.left() + dem, r.top(), 16, r.height()), icon, 13, QFont::Medium, mauIcon);
        qreal x = r.left() + dem + 16 + 6;
        p.setFont(fontVien());
        p.setPen(k.chu);
        const qreal r1 = QFontMetricsF(fontVien()).horizontalAdvance(chu1);
        p.drawText(QRectF(x, r.top(), r1 + 1, r.height()), Qt::AlignVCenter | Qt::AlignLeft, chu1);
        if (!chu2.isEmpty()) {
            x += r1 + 8;
            p.setFont(fontPhu());
            p.setPen(k.chuPhu);
            p.drawText(QRectF(x, r.top(), r.right() - x, r.height()), Qt::AlignVCenter | Qt::AlignLeft, chu2);
        }
    };
    if (suKien_)
        vien(khungSuKien(), suKien_->chu, QString(), QStringLiteral("flame.fill"),
             suKien_->nong ? GiaoDien::cam : GiaoDien::timSang, hover_ == vungSuKien);
    vien(khungMay(), tenMay_, chu2May_, QStringLiteral("cpu"), dangDo_ ? GiaoDien::xanhOk : k.chuNhat,
         hover_ == vungMay);

    p.setPen(Qt::NoPen);
    p.setBrush(k.ke);
    p.drawRect(QRectF(khungBanh().left() - 10 - 4 - 1, (cao - 20) / 2.0, 1, 20));
}

void ThanhTren::mousePressEvent(QMouseEvent* e) {
    nhan_ = e->button() == Qt::LeftButton ? vungTai(e->position()) : -1;
    // Anywhere else the press belongs to the window, which moves.
    if (nhan_ < 0) e->ignore();
}

void ThanhTren::mouseReleaseEvent(QMouseEvent* e) {
    const int v = vungTai(e->position());
    const int nhan = std::exchange(nhan_, -1);
    if (v < 0 || v != nhan) return;
    const std::function<void()>* f[] = {&bamDong, &bamThuNho, &bamPhongTo, &bamSuKien, &bamMay};
    if (*f[v]) (*f[v])();
}

void ThanhTren::mouseMoveEvent(QMouseEvent* e) {
    const int v = vungTai(e->position());
    if (v != hover_) {
        hover_ = v;
        setCursor(v >= vungSuKien ? Qt::PointingHandCursor : Qt::ArrowCursor);
        update();
    }
    if (nhan_ < 0) e->ignore();
}

void ThanhTren::leaveEvent(QEvent*) {
    hover_ = -1;
    update();
}

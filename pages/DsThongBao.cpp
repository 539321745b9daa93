#include "pages/DsThongBao.h"

#include "core/Luat.h"
#include "ui/CheDoMau.h"
#include "ui/ChuVe.h"
#include "ui/GiaoDien.h"
#include "ui/KyHieuVe.h"
#include "ui/TheCaiDat.h"

#include <QDateTime>
#include <QFontMetricsF>
#include <QLayout>
#include <QMouseEvent>
#include <QPaintEngine>
#include <QPainter>

#include <algorithm>
#include <cmath>

namespace {

constexpr int khoang = 12;
// What a row's texts lose of its width: the card's padding, the bell and the arrow with their
// spacing. Only the estimate of a row not yet in view uses it.
constexpr int rongNgoaiChu = 2 * 16 + 26 + 14 + 8 + 14 + 26;

// Forgets every size the widget and its layouts remember, after its texts changed.
void quenCo(QWidget* w) {
    QList<QWidget*> ds = w->findChildren<QWidget*>();
    ds.prepend(w);
    for (QWidget* x : ds) {
        if (x->layout()) x->layout()->invalidate();
        x->updateGeometry();
    }
}

// Lays the widget and everything in it out at its present size now, not at the next turn of
// the event loop.
void xepNgay(QWidget* w) {
    if (w->layout()) w->layout()->activate();
    for (QWidget* con : w->findChildren<QWidget*>())
        if (con->layout()) con->layout()->activate();
}

}  // namespace

DsThongBao::DsThongBao(QWidget* parent) : QWidget(parent) {
    QSizePolicy sp(QSizePolicy::Preferred, QSizePolicy::Minimum);
    sp.setHeightForWidth(true);
    setSizePolicy(sp);
    setCursor(Qt::PointingHandCursor);
    auto* mui = new KyHieuVe(QStringLiteral("arrow.up.right"), 17, QFont::Normal, &GiaoDien::Kinh::chuNhat);
    // The stamp lies in a window shown nowhere: its layouts work as on screen, it takes the size
    // it is given at once, and it is drawn only on request.
    noiTem_ = std::make_unique<QWidget>();
    noiTem_->setAttribute(Qt::WA_DontShowOnScreen);
    tem_ = new TheCaiDat(QString(), QString(), QStringLiteral("bell.badge"), GiaoDien::hongNhat, mui, noiTem_.get());
    noiTem_->show();
}

DsThongBao::~DsThongBao() = default;

void DsThongBao::datDs(QList<Dong> ds) {
    if (ds == ds_) return;
    ds_ = std::move(ds);
    do_ = QList<Do>(ds_.size());
    trenRong_ = -1;
    nhan_ = -1;
    updateGeometry();
    update();
}

QString DsThongBao::gioNgay(const QString& luc) {
    const std::optional<QDateTime> t = ISO8601DateFormatter::doc(luc);
    if (!t) return luc;
    return t->toLocalTime().toString(QStringLiteral("HH:mm · dd/MM"));
}

const QString& DsThongBao::gio(qsizetype i) const {
    if (!do_[i].gio) do_[i].gio = gioNgay(ds_[i].luc);
    return *do_[i].gio;
}

void DsThongBao::datTem(qsizetype i, int rong) const {
    tem_->setTieuDe(ds_[i].noiDung);
    tem_->setMoTa(gio(i));
    quenCo(tem_);
    tem_->resize(rong, tem_->heightForWidth(rong));
    xepNgay(tem_);
}

int DsThongBao::doDong(qsizetype i, int rong) const {
    datTem(i, rong);
    return tem_->height();
}

int DsThongBao::caoUocLuong(qsizetype i, int rong) const {
    if (caoMotDongRong_ != rong) {
        tem_->setTieuDe(QStringLiteral("x"));
        tem_->setMoTa(QStringLiteral("x"));
        quenCo(tem_);
        caoMotDong_ = tem_->heightForWidth(rong);
        caoMotDongRong_ = rong;
    }
    // Lines guessed from the length at an average letter's width; exact once in view.
    const int rongChu = std::max(40, rong - rongNgoaiChu);
    const auto soDong = [rongChu](const QString& s, const QFont& f) {
        const qreal dai = qreal(s.size()) * QFontMetricsF(f).averageCharWidth();
        return std::max(1, int(std::ceil(dai / rongChu))) + int(s.count(QLatin1Char('\n')));
    };
    const auto caoThem = [&](const QString& s, const ChuVe* v) {
        return (soDong(s, v->fontChu()) - 1) * int(std::ceil(QFontMetricsF(v->fontChu()).height()));
    };
    // A time the service sends in the internet form shows on one line.
    return caoMotDong_ + caoThem(ds_[i].noiDung, tem_->tieuDe()) + caoThem(ds_[i].luc, tem_->moTa());
}

int DsThongBao::caoDong(qsizetype i, int rong) const {
    return do_[i].rong == rong ? do_[i].cao : caoUocLuong(i, rong);
}

void DsThongBao::tinhLaiViTri() const {
    const int rong = width();
    tren_.resize(ds_.size());
    int y = 0;
    for (qsizetype i = 0; i < ds_.size(); ++i) {
        tren_[i] = y;
        y += caoDong(i, rong) + khoang;
    }
    trenRong_ = rong;
}

int DsThongBao::heightForWidth(int w) const {
    if (ds_.isEmpty()) return 0;
    qint64 cao = qint64(khoang) * (ds_.size() - 1);
    for (qsizetype i = 0; i < ds_.size(); ++i) cao += caoDong(i, w);
    return int(std::min<qint64>(cao, QWIDGETSIZE_MAX));
}

QSize DsThongBao::sizeHint() const {
    const int rong = tem_->sizeHint().width();
    return {rong, heightForWidth(rong)};
}

QSize DsThongBao::minimumSizeHint() const {
    return {tem_->minimumSizeHint().width(), 0};
}

QRect DsThongBao::khungDong(qsizetype i) const {
    if (trenRong_ != width()) tinhLaiViTri();
    return QRect(0, tren_[i], width(), caoDong(i, width()));
}

qsizetype DsThongBao::dongTai(const QPoint& p) const {
    if (ds_.isEmpty() || !rect().contains(p)) return -1;
    if (trenRong_ != width()) tinhLaiViTri();
    const auto sau = std::upper_bound(tren_.cbegin(), tren_.cend(), p.y());
    const qsizetype i = (sau - tren_.cbegin()) - 1;
    return i >= 0 && khungDong(i).contains(p) ? i : -1;
}

void DsThongBao::resizeEvent(QResizeEvent* e) {
    trenRong_ = -1;
    QWidget::resizeEvent(e);
}

void DsThongBao::paintEvent(QPaintEvent* e) {
    if (ds_.isEmpty()) return;
    const int rong = width();
    if (trenRong_ != rong) tinhLaiViTri();
    const QRect vung = e->rect();
    const qsizetype dau = std::max<qsizetype>(0, (std::upper_bound(tren_.cbegin(), tren_.cend(), vung.top()) - tren_.cbegin()) - 1);

    // Rows coming into view for the first time are measured; a height unlike its estimate
    // moves the rows below and the list's height.
    bool doi = false;
    for (qsizetype i = dau; i < ds_.size() && tren_[i] <= vung.bottom(); ++i) {
        if (do_[i].rong == rong) continue;
        const int cu = caoDong(i, rong);
        do_[i].cao = doDong(i, rong);
        do_[i].rong = rong;
        if (do_[i].cao != cu) {
            doi = true;
            tinhLaiViTri();
        }
    }
    if (doi) updateGeometry();

    // The stamp draws in this list's colour scheme.
    QVariant cheDo;
    for (const QWidget* x = this; x && !cheDo.isValid(); x = x->parentWidget()) cheDo = x->property(CheDoMau::thuocTinh);
    tem_->setProperty(CheDoMau::thuocTinh, cheDo);

    QPainter p(this);
    // Each row is drawn into an image at the target's own pixel density, then placed.
    const qreal tiLe = p.paintEngine() && p.paintEngine()->paintDevice() ? p.paintEngine()->paintDevice()->devicePixelRatioF()
                                                                           : devicePixelRatioF();
    for (qsizetype i = dau; i < ds_.size() && tren_[i] <= vung.bottom(); ++i) {
        datTem(i, rong);
        QImage anh((QSizeF(tem_->size()) * tiLe).toSize(), QImage::Format_ARGB32_Premultiplied);
        anh.setDevicePixelRatio(tiLe);
        anh.fill(Qt::transparent);
        tem_->render(&anh, QPoint(), QRegion(), QWidget::DrawChildren);
        p.drawImage(QPoint(0, tren_[i]), anh);
    }
}

void DsThongBao::mousePressEvent(QMouseEvent* e) {
    if (e->button() != Qt::LeftButton) return QWidget::mousePressEvent(e);
    nhan_ = dongTai(e->position().toPoint());
    if (nhan_ < 0) return QWidget::mousePressEvent(e);
}

void DsThongBao::mouseReleaseEvent(QMouseEvent* e) {
    const qsizetype nhan = std::exchange(nhan_, -1);
    if (nhan < 0) return QWidget::mouseReleaseEvent(e);
    // A click is a press and a release on the same row.
    if (e->button() == Qt::LeftButton && dongTai(e->position().toPoint()) == nhan) emit mo(ds_[nhan].duong);
}

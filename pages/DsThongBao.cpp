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
// A row whose texts are longer than this keeps a stamp of its own; at most this many do.
constexpr qsizetype dai = 2000;
constexpr std::size_t soTemRieng = 8;
constexpr int rongChuGoiY = 320;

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

DsThongBao::DsThongBao(QWidget* parent) : QWidget(parent), tem_(taoTem()), coRong_(tem_.the->minimumSizeHint()) {
    // Its height is the one for the width it is given: a layout that took the preferred size as
    // the least would keep the height of rows wrapped at the narrow preferred width, as empty
    // space under the list.
    QSizePolicy sp(QSizePolicy::Preferred, QSizePolicy::Preferred);
    sp.setHeightForWidth(true);
    setSizePolicy(sp);
    setCursor(Qt::PointingHandCursor);
}

DsThongBao::Tem DsThongBao::taoTem() {
    Tem t;
    t.noi = std::make_unique<QWidget>();
    t.noi->setAttribute(Qt::WA_DontShowOnScreen);
    auto* mui = new KyHieuVe(QStringLiteral("arrow.up.right"), 17, QFont::Normal, &GiaoDien::Kinh::chuNhat);
    t.the = new TheCaiDat(QString(), QString(), QStringLiteral("bell.badge"), GiaoDien::hongNhat, mui, t.noi.get());
    t.noi->show();
    return t;
}

DsThongBao::~DsThongBao() = default;

void DsThongBao::datDs(QList<Dong> ds) {
    if (ds == ds_) return;
    ds_ = std::move(ds);
    do_ = QList<Do>(ds_.size());
    trenRong_ = -1;
    nhan_ = -1;
    temRieng_.clear();
    tem_.dong = -1;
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

TheCaiDat* DsThongBao::temCho(qsizetype i, int rong) const {
    Tem* t = &tem_;
    if (ds_[i].noiDung.size() + ds_[i].luc.size() > dai) {
        auto it = std::find_if(temRieng_.begin(), temRieng_.end(), [i](const Tem& x) { return x.dong == i; });
        if (it == temRieng_.end()) {
            if (temRieng_.size() >= soTemRieng) temRieng_.erase(temRieng_.begin());
            temRieng_.push_back(taoTem());
        } else {
            std::rotate(it, it + 1, temRieng_.end());
        }
        t = &temRieng_.back();
    }
    TheCaiDat* the = t->the;
    if (t->dong != i) {
        the->setTieuDe(ds_[i].noiDung);
        the->setMoTa(gio(i));
        quenCo(the);
        t->dong = i;
    }
    const QSize co(rong, the->heightForWidth(rong));
    if (the->size() != co) {
        the->resize(co);
        xepNgay(the);
    }
    return the;
}

int DsThongBao::caoUocLuong(qsizetype i, int rong) const {
    if (caoMotDongRong_ != rong) {
        TheCaiDat* the = tem_.the;
        the->setTieuDe(QStringLiteral("x"));
        the->setMoTa(QStringLiteral("x"));
        quenCo(the);
        tem_.dong = -1;
        caoMotDong_ = the->heightForWidth(rong);
        caoMotDongRong_ = rong;
        const QFontMetricsF tieuDe(the->tieuDe()->fontChu()), moTa(the->moTa()->fontChu());
        rongTbTieuDe_ = tieuDe.averageCharWidth();
        rongTbMoTa_ = moTa.averageCharWidth();
        dongTieuDe_ = int(std::ceil(tieuDe.height()));
        dongMoTa_ = int(std::ceil(moTa.height()));
    }
    Do& d = do_[i];
    if (d.ngat < 0) d.ngat = int(ds_[i].noiDung.count(QLatin1Char('\n')) + ds_[i].luc.count(QLatin1Char('\n')));
    // Lines guessed from the length at an average letter's width; exact once in view. A time
    // the service sends in the internet form shows on one line.
    const qreal rongChu = std::max(40, rong - rongNgoaiChu);
    const auto dongThem = [rongChu](const QString& s, qreal rongTb) {
        return std::max(0, int(std::ceil(qreal(s.size()) * rongTb / rongChu)) - 1);
    };
    return caoMotDong_ + dongThem(ds_[i].noiDung, rongTbTieuDe_) * dongTieuDe_ +
           dongThem(ds_[i].luc, rongTbMoTa_) * dongMoTa_ + d.ngat * dongTieuDe_;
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
    // Whatever row the stamp last drew, the list asks for the same: a row with room for a
    // short notification on one line.
    const int rong = coRong_.width() + rongChuGoiY;
    return {rong, heightForWidth(rong)};
}

QSize DsThongBao::minimumSizeHint() const {
    return {coRong_.width(), 0};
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
    const qsizetype dau =
        std::max<qsizetype>(0, (std::upper_bound(tren_.cbegin(), tren_.cend(), vung.top()) - tren_.cbegin()) - 1);

    // Rows coming into view for the first time are measured; a height unlike its estimate
    // moves the rows below and the list's height.
    bool doi = false;
    for (qsizetype i = dau; i < ds_.size() && tren_[i] <= vung.bottom(); ++i) {
        if (do_[i].rong == rong) continue;
        const int cu = caoDong(i, rong);
        do_[i].cao = temCho(i, rong)->height();
        do_[i].rong = rong;
        if (do_[i].cao != cu) {
            doi = true;
            // The next row moves now; the rest once, after the rows in view are measured.
            if (i + 1 < ds_.size()) tren_[i + 1] = tren_[i] + do_[i].cao + khoang;
        }
    }
    if (doi) {
        tinhLaiViTri();
        updateGeometry();
    }

    // The stamps draw in this list's colour scheme.
    QVariant cheDo;
    for (const QWidget* x = this; x && !cheDo.isValid(); x = x->parentWidget())
        cheDo = x->property(CheDoMau::thuocTinh);

    QPainter p(this);
    // Each row's part in view is drawn into an image at the target's own pixel density.
    const qreal tiLe = p.paintEngine() && p.paintEngine()->paintDevice()
                           ? p.paintEngine()->paintDevice()->devicePixelRatioF()
                           : devicePixelRatioF();
    for (qsizetype i = dau; i < ds_.size() && tren_[i] <= vung.bottom(); ++i) {
        TheCaiDat* the = temCho(i, rong);
        the->setProperty(CheDoMau::thuocTinh, cheDo);
        const QRect phan = QRect(0, tren_[i], rong, the->height()).intersected(vung.adjusted(-1, -1, 1, 1));
        if (phan.isEmpty()) continue;
        QImage anh((QSizeF(phan.size()) * tiLe).toSize(), QImage::Format_ARGB32_Premultiplied);
        anh.setDevicePixelRatio(tiLe);
        anh.fill(Qt::transparent);
        const QRect nguon = phan.translated(0, -tren_[i]);
        the->render(&anh, QPoint(), QRegion(nguon), QWidget::DrawChildren);
        p.drawImage(phan.topLeft(), anh);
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

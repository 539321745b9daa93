/*
 * Lays out the second-screen page and keeps it in step with the hub. Clicks on display rows and
 * style tiles only call the hub; capNhat() then reads the hub's state again and updates rows,
 * tiles and preview, rebuilding the rows only when the display list differs. The size in dich_
 * drives both the grid and the preview, so a change to it has to be followed by new geometry and a
 * new tile layout. The static functions hold the size arithmetic, which the height rules, the
 * painting and the tile placement share.
 */
#include "pages/TrangBang.h"

#include <QPainter>
#include <QPainterPath>
#include <QVBoxLayout>
#include <cmath>
#include <functional>

#include "app/Khay.h"
#include "core/Chu.h"
#include "core/NgonNgu.h"
#include "dashboard/BangPhuView.h"
#include "dashboard/model/KieuBang.h"
#include "pages/BoKhongLe.h"
#include "pages/Nhan.h"
#include "pages/OMauBang.h"
#include "pages/TieuDeTrang.h"
#include "ui/GiaoDien.h"
#include "ui/NutPhang.h"
#include "ui/TheCaiDat.h"
#include "ui/TieuDeNho.h"

namespace {

// An area whose height follows its width by a rule, telling its owner when it is resized.
class VungCo : public QWidget {
public:
    explicit VungCo(std::function<qreal(int)> cao) : cao_(std::move(cao)) {
        QSizePolicy sp(QSizePolicy::Preferred, QSizePolicy::Fixed);
        sp.setHeightForWidth(true);
        setSizePolicy(sp);
    }
    std::function<void()> khiDoiKich;

    bool hasHeightForWidth() const override { return true; }
    // Rounded up so that a fractional height never cuts off the last pixel row.
    int heightForWidth(int w) const override { return int(std::ceil(cao_(w))); }
    QSize sizeHint() const override {
        return {int(TrangBang::rongTrangToiDa), heightForWidth(int(TrangBang::rongTrangToiDa))};
    }

protected:
    void resizeEvent(QResizeEvent*) override {
        if (khiDoiKich) khiDoiKich();
    }

private:
    std::function<qreal(int)> cao_;
};

// The preview: the board in the target's proportions at the top-left of its area, rounded,
// with a hairline border.
class VungXem : public VungCo {
public:
    // The frame is a function, not a stored rectangle, because it depends on the area's current
    // width and on the target display, both of which can change between paints.
    VungXem(std::function<qreal(int)> cao, std::function<QRectF()> khung)
        : VungCo(std::move(cao)), khung_(std::move(khung)) {}

    void datKieu(const KieuBang& k) {
        // An unchanged style is skipped, as this is called on every refresh.
        if (k == ve_.k()) return;
        ve_.datKieu(k);
        update();
    }
    const KieuBang& kieu() const { return ve_.k(); }
    const DuLieuBang& du() const { return ve_.du(); }
    void datDuLieu(const DuLieuBang& du) {
        ve_.datDuLieu(du);
        update();
    }

protected:
    void paintEvent(QPaintEvent*) override {
        const QRectF khung = khung_();
        if (khung.isEmpty()) return;
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        QPainterPath cat;
        cat.addRoundedRect(khung, 10, 10);
        p.save();
        p.setClipPath(cat);
        p.translate(khung.topLeft());
        ve_.ve(p, khung.size());
        p.restore();
        GiaoDien::veKhung(p, khung, 10, Qt::NoBrush, GiaoDien::kinh(GiaoDien::cheDo(this)).vien);
    }

private:
    std::function<QRectF()> khung_;
    BangPhuView ve_;
};

}  // namespace

// Both sides of the result are positive whatever the list holds; the size functions below divide
// by them and rely on that.
QSize TrangBang::kichDich(const QList<ManHinh>& ds, const QString& bangMan) {
    const std::optional<ManHinh> m = ManHinh::nenDung(ds, bangMan);
    if (!m || m->rong <= 0 || m->cao <= 0) return {1024, 600};
    return {m->rong, m->cao};
}

// For a 1024 × 600 target at width 704, a tile is (704 - 20) / 3 = 228 wide and its board 600 *
// 228 / 1024, about 133.6, high. A tall target would exceed the 150 cap and is held there.
TrangBang::KichLuoi TrangBang::kichLuoi(QSize dich, qreal rong) {
    KichLuoi k;
    k.rongO = qMax<qreal>(0, (rong - (cot - 1) * khoang) / cot);
    k.caoBang = qMin(caoBangToiDa, dich.height() * k.rongO / dich.width());
    const qsizetype n = KieuBang::tatCa().size();
    // Rounds up to whole rows: seven styles would need (7 + 2) / 3 = 3.
    const qsizetype hang = (n + cot - 1) / cot;
    // The rows as drawn: each tile is its board plus the name's band, rows 10 apart.
    k.caoLuoi = hang * (k.caoBang + OMauBang::themCao) + qMax<qsizetype>(0, hang - 1) * khoang;
    return k;
}

// Uses the widest page rather than the current width, so the area keeps its height while the
// window is resized.
qreal TrangBang::caoVungXem(QSize dich) {
    return qMin(caoXemToiDa, rongTrangToiDa * dich.height() / dich.width());
}

// The height is capped first and the width derived from it, which keeps the proportions. A 1920 ×
// 1080 target at 704 would be 396 high, so it becomes 300 high and about 533 wide.
QSizeF TrangBang::kichXem(QSize dich, qreal rong) {
    const qreal h = qMin(caoXemToiDa, rong * dich.height() / dich.width());
    return {dich.width() * h / dich.height(), h};
}

TrangBang::TrangBang(BoiCanhTrang bc, QWidget* parent) : QWidget(parent), bc_(std::move(bc)) {
    Khay* khay = bc_.khay;
    // Set before the children exist, because their height rules read it.
    dich_ = kichDich(khay->danhSachManHinh(), khay->caiDat().bangMan);

    auto* goc = boKhongLe<QVBoxLayout>(this, 12);
    goc->addWidget(new TieuDeTrang(NgonNgu::chon("Màn phụ", "2nd screen")));
    goc->addWidget(new Nhan(
        NgonNgu::chon("Chọn màn để phủ kín một dashboard: giờ, nhiệt và tải GPU/CPU, RAM, mạng, game, biểu đồ nhiệt. "
                      "Bố cục tự đổi theo khổ màn (thanh dài, 7 inch, màn dọc). Nhấp đúp hoặc Esc để tắt.",
                      "Pick a screen to fill with a dashboard: clock, GPU/CPU temps and load, RAM, network, game, "
                      "temperature chart. The layout adapts to the screen (bar, 7-inch, portrait). Double-click or "
                      "Esc to close."),
        12));

    // The rows keep the page's spacing between them; without displays the block takes no room.
    hangBo_ = new QWidget;
    boKhongLe<QVBoxLayout>(hangBo_, 12);
    goc->addWidget(hangBo_);

    goc->addWidget(new TieuDeNho(NgonNgu::chon("MẪU DASHBOARD · BẤM ĐỂ CHỌN", "DASHBOARD STYLE · CLICK TO PICK")));

    // The grid has no layout of its own: the rule reports its height to the page's layout, and
    // each resize places the tiles through xepLuoi().
    auto* luoi = new VungCo([this](int w) { return kichLuoi(dich_, w).caoLuoi; });
    luoi->khiDoiKich = [this] { xepLuoi(); };
    luoi_ = luoi;
    for (const KieuBang& k : KieuBang::tatCa()) {
        auto* o = new OMauBang(k, {}, 0, 0, false, luoi_);
        // The tile is not marked here; the mark follows the saved style in capNhat().
        connect(o, &OMauBang::bam, this, [this, ma = k.ma] { bc_.khay->datMauBang(ma); });
        oMau_.append(o);
    }
    goc->addWidget(luoi_);

    tieuDeXem_ = new TieuDeNho(QString());
    goc->addWidget(tieuDeXem_);
    vungXem_ = new VungXem([this](int) { return caoVungXem(dich_); }, [this] { return khungXem(); });
    goc->addWidget(vungXem_);
    goc->addStretch(1);

    // In place between rebuilds: the saved screen and style, the dashboard's state, and the
    // displays (read again on every tick, so one plugged in shows up within a second).
    connect(khay, &Khay::caiDatDoi, this, &TrangBang::capNhat);
    connect(khay, &Khay::bangDangHienDoi, this, &TrangBang::capNhat);
    connect(khay, &Khay::giayDoi, this, &TrangBang::capNhat);
    capNhat();
}

QList<TheCaiDat*> TrangBang::hang() const {
    return hang_;
}

QList<NutPhang*> TrangBang::nutHang() const {
    QList<NutPhang*> ds;
    // The cast holds because dungHang() puts a NutPhang at the right of each row it makes.
    for (TheCaiDat* t : hang_) ds.append(static_cast<NutPhang*>(t->phai()));
    return ds;
}

QRectF TrangBang::khungXem() const {
    const QSizeF k = kichXem(dich_, vungXem_->width());
    return {0, 0, k.width(), k.height()};
}

QString TrangBang::maXem() const {
    return static_cast<const VungXem*>(vungXem_)->kieu().ma;
}

const DuLieuBang& TrangBang::duXem() const {
    return static_cast<const VungXem*>(vungXem_)->du();
}

bool TrangBang::dangHienTren(const ManHinh& m) const {
    // The saved screen alone is not enough, since it stays set while the dashboard is off.
    return bc_.khay->bangDangHien() && bc_.khay->caiDat().bangMan == m.ma;
}

// Replaces the rows and the list together, so that hang_ and ds_ keep the same length and order;
// capNhat() indexes both with one counter.
void TrangBang::dungHang(const QList<ManHinh>& ds) {
    // A row's own button may be what led here: the old rows go once its event has returned.
    for (TheCaiDat* t : hang_) {
        t->hide();
        t->deleteLater();
    }
    hang_.clear();
    ds_ = ds;
    auto* bo = static_cast<QVBoxLayout*>(hangBo_->layout());
    for (int i = 0; i < ds.size(); ++i) {
        auto* nut = new NutPhang(QString());
        connect(nut, &NutPhang::bam, this, [this, i] {
            // A button of a replaced row lives on until its deferred deletion, and its index may
            // lie past the end of a shorter new list.
            if (i >= ds_.size()) return;
            // A copy, because the hub call can lead back into capNhat(), which may replace ds_
            // while the display is still in use.
            const ManHinh m = ds_.at(i);
            if (dangHienTren(m))
                bc_.khay->tatBang();
            else
                bc_.khay->moBang(m);
        });
        auto* the = new TheCaiDat(ds.at(i).tenHien(), QString(), QStringLiteral("display"), {}, nut);
        bo->addWidget(the);
        hang_.append(the);
    }
    hangBo_->setVisible(!ds.isEmpty());
}

// Serves both the first fill and later refreshes. Rows come first, as the loop below needs them to
// match the displays.
void TrangBang::capNhat() {
    Khay* khay = bc_.khay;
    const QList<ManHinh> ds = khay->danhSachManHinh();
    // With no displays the new list equals the initial empty one, so the flag forces the first
    // pass through dungHang(), which hides the block.
    if (!daDungHang_ || ds != ds_) {
        daDungHang_ = true;
        dungHang(ds);
    }
    for (int i = 0; i < ds_.size(); ++i) {
        const ManHinh& m = ds_.at(i);
        const bool dangHien = dangHienTren(m);
        TheCaiDat* the = hang_.at(i);
        the->setMauIcon(dangHien ? std::optional<QColor>(GiaoDien::xanhOk) : std::nullopt);
        the->setMoTa(dangHien ? NgonNgu::chon("Đang hiện dashboard", "Dashboard is showing")
                     : m.chinh
                         ? NgonNgu::chon("Màn chính — dashboard sẽ che toàn bộ màn này (Esc hoặc nhấp đúp để tắt)",
                                         "Main display — the dashboard covers it entirely (Esc or double-click "
                                         "to close)")
                         : QString());
        auto* nut = static_cast<NutPhang*>(the->phai());
        const QString chu = dangHien ? NgonNgu::chon("Tắt dashboard", "Turn off dashboard")
                                     : NgonNgu::chon("Hiện ở màn này", "Show here");
        if (nut->chu() != chu) nut->setChu(chu);
        // Emphasis goes only to a display that is neither showing the dashboard nor the main one.
        const bool chinh = !dangHien && !m.chinh;
        if (nut->chinh() != chinh) nut->setChinh(chinh);
    }

    const QSize dich = kichDich(ds, khay->caiDat().bangMan);
    // The constructor has already set dich_, so on the first pass nothing differs; the still empty
    // heading is what triggers the initial sizing.
    const bool doiKich = dich != dich_ || tieuDeXem_->chu().isEmpty();
    dich_ = dich;
    if (doiKich) {
        tieuDeXem_->setChu(Chu::bangXemTruoc(dich_.width(), dich_.height()));
        luoi_->updateGeometry();
        vungXem_->updateGeometry();
        // Called directly because a new target can change the board height without resizing the
        // grid, in which case no resize event would place the tiles.
        xepLuoi();
        vungXem_->update();
    }

    // A fresh sample on every redraw (each tick), so the boards' clocks keep the time.
    const DuLieuBang mau = DuLieuBang::mau();
    const QString& bangMau = khay->caiDat().bangMau;
    for (OMauBang* o : oMau_) {
        o->setChon(o->kieu().ma == bangMau);
        o->setDu(mau);
    }
    auto* xem = static_cast<VungXem*>(vungXem_);
    xem->datKieu(KieuBang::theoMa(bangMau));
    xem->datDuLieu(mau);
}

// Places tiles row by row. With tiles 228 wide and boards 133.6 high, index 4 is column 1 of row
// 1: x = 238 and y = 173.6, rounded to 174.
void TrangBang::xepLuoi() {
    const KichLuoi k = kichLuoi(dich_, luoi_->width());
    const qreal caoO = k.caoBang + OMauBang::themCao;
    for (int i = 0; i < oMau_.size(); ++i) {
        OMauBang* o = oMau_.at(i);
        const qreal x = (i % cot) * (k.rongO + khoang);
        const qreal y = (i / cot) * (caoO + khoang);
        // Has to precede setGeometry(), since sizeHint() is computed from the size set here.
        o->setKich(k.rongO, k.caoBang);
        o->setGeometry(QRect(QPoint(int(std::round(x)), int(std::round(y))), o->sizeHint()));
    }
}

/*
 * Builds the window's content and keeps it in step with the navigation model and the hub. dung
 * replaces everything above the background, then calls doiTrang, which marks the sidebar and swaps
 * the page, and capNhat, which fills the top bar and the account box. Rows and buttons choose a
 * page by calling the model, and the view follows when trangDoi arrives. Signals from the hub, the
 * account and the server go through doi, which only sets a flag while the view is hidden;
 * showEvent then catches up.
 */
#include "ui/CuaSoChinhView.h"

#include "app/Khay.h"
#include "core/NgonNgu.h"
#include "service/MayChu.h"
#include "service/TaiKhoan.h"
#include "ui/CuaSoChinh.h"
#include "ui/GiaoDien.h"
#include "ui/Ke.h"
#include "ui/MucRay.h"
#include "ui/NenKinh.h"
#include "ui/OTaiKhoan.h"
#include "ui/ThanhTren.h"
#include "ui/VongDo.h"
#include "ui/VungTrang.h"

#include <QGraphicsOpacityEffect>
#include <QHBoxLayout>
#include <QMouseEvent>
#include <QPainter>
#include <QVBoxLayout>
#include <QWindow>
#include <utility>

namespace {

// Until the pages are built, a page shows its title.
class TrangTieuDe : public QWidget {
public:
    // The title is chosen once, here; a rebuild picks it again by making a new page.
    TrangTieuDe(Trang t, QWidget* parent) : QWidget(parent), ten_(CuaSoChinhView::tenTrang(t)) {
        setMinimumHeight(40);
        setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Minimum);
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.setFont(GiaoDien::font(24, QFont::Bold));
        p.setPen(GiaoDien::kinh(GiaoDien::cheDo(this)).chu);
        p.drawText(rect(), Qt::AlignLeft | Qt::AlignTop, ten_);
    }

private:
    QString ten_;
};

}  // namespace

CuaSoChinhView::CuaSoChinhView(Khay& khay, DieuHuong& dh, bool khongCuon, QWidget* parent)
    : QWidget(parent), khay_(khay), dh_(dh), khongCuon_(khongCuon) {
    setAttribute(Qt::WA_StyledBackground, false);
    // The background holds nothing a rebuild would change, so it stays through rebuilds.
    nen_ = new NenKinh(this);
    nen_->setGeometry(rect());
    nen_->lower();
    dung();
    connect(&dh_, &DieuHuong::lanDoi, this, &CuaSoChinhView::dung);
    connect(&dh_, &DieuHuong::trangDoi, this, &CuaSoChinhView::doiTrang);
    connect(&khay_, &Khay::thayDoi, this, &CuaSoChinhView::doi);
    // Account and server may each be null. Only those the hub has at this moment are connected, so
    // they must be in place before the view is built for their own signals to arrive.
    if (TaiKhoan* tk = khay_.taiKhoan()) {
        connect(tk, &TaiKhoan::moiDoi, this, &CuaSoChinhView::doi);
        connect(tk, &TaiKhoan::anhDoi, this, &CuaSoChinhView::doi);
    }
    if (MayChu* mc = khay_.mayChu()) connect(mc, &MayChu::tokenDoi, this, &CuaSoChinhView::doi);
}

void CuaSoChinhView::doi() {
    // Closed to the tray, the window measures and lays out nothing nobody sees: the top bar and
    // the account box catch up when it shows again.
    if (!isVisible()) {
        cu_ = true;
        return;
    }
    capNhat();
}

void CuaSoChinhView::showEvent(QShowEvent* e) {
    QWidget::showEvent(e);
    // The flag is cleared as it is read, so however many changes came while hidden, showing costs
    // one refresh.
    if (std::exchange(cu_, false)) capNhat();
}

// Hidden at once because deleteLater waits for the event loop, and the old widget would otherwise
// stay visible until then. Null is accepted, as on the first build.
void CuaSoChinhView::bo(QWidget* w) {
    if (!w) return;
    w->hide();
    w->deleteLater();
}

void CuaSoChinhView::datTaoTrang(TaoTrang tao) {
    taoTrang_ = std::move(tao);
    // A full rebuild, because doiTrang alone would keep the page already there: the model still
    // names the same one.
    dung();
}

void CuaSoChinhView::datTrongSuot(bool bat) {
    trongSuot_ = bat;
    // Under a compositor slightly see-through; without one the glass's own gradient, whole.
    if (nen_) nen_->setGraphicsEffect(nullptr);
    if (nen_ && bat) {
        // The widget owns its effect, and setting null above deleted any earlier one, so repeated
        // calls leave at most one.
        auto* mo = new QGraphicsOpacityEffect(nen_);
        mo->setOpacity(0.92);
        nen_->setGraphicsEffect(mo);
    }
}

void CuaSoChinhView::resizeEvent(QResizeEvent* e) {
    QWidget::resizeEvent(e);
    if (nen_) nen_->setGeometry(rect());
}

QString CuaSoChinhView::tenTrang(Trang t) {
    switch (t) {
    case Trang::tongQuan: return NgonNgu::chon(QStringLiteral("Tổng quan"), QStringLiteral("Overview"));
    case Trang::doMay: return NgonNgu::chon(QStringLiteral("Đo máy"), QStringLiteral("Mac stats"));
    case Trang::dich: return NgonNgu::chon(QStringLiteral("Dịch nhanh"), QStringLiteral("Quick translate"));
    case Trang::bang: return NgonNgu::chon(QStringLiteral("Màn phụ"), QStringLiteral("2nd screen"));
    case Trang::taiKhoan: return NgonNgu::chon(QStringLiteral("Tài khoản"), QStringLiteral("Account"));
    case Trang::chung: return NgonNgu::chon(QStringLiteral("Chung"), QStringLiteral("General"));
    }
    // Reached only by a value outside the cases above, which gets an empty title.
    return {};
}

QString CuaSoChinhView::tenMayNgan(QString tenMay) {
    // "Mac mini" becomes "mini", while "MacBook" stays whole because the match includes the space.
    return tenMay.remove(QStringLiteral("Mac "));
}

QString CuaSoChinhView::chuNhiet(const std::optional<SoDo>& soDo) {
    if (!soDo) return {};
    // Each temperature falls back on its own: if soTron gives 46 for the CPU and nothing for the
    // GPU, the text is "CPU 46° · GPU –". Without any reading the whole text is empty.
    const auto phan = [](const std::optional<double>& doC) {
        const std::optional<qint64> so = VongDo::soTron(doC);
        return so ? QString::number(*so) + QStringLiteral("°") : QStringLiteral("–");
    };
    return QStringLiteral("CPU ") + phan(soDo->cpuDo) + QStringLiteral(" · GPU ") + phan(soDo->gpuDo);
}

void CuaSoChinhView::dung() {
    // Everything is built anew: texts are chosen again, hover marks and page state start over.
    // The old content may be what asked for this (a page's own control), so it goes once its
    // event has returned.
    bo(noiDung_);
    // Deleted now, not later: a widget holds one layout, and a new one is refused while the old is
    // set. The layout does not own its widgets, so noiDung_ is left to its deferred deletion.
    delete layout();
    // The rows are plain pointers into the old content and would dangle; the QPointer members
    // clear themselves.
    hang_.clear();
    // Forgetting the built page makes doiTrang build it again even though the model names the same
    // one.
    trangDaDung_.reset();

    noiDung_ = new QWidget(this);
    auto* goc = new QVBoxLayout(this);
    goc->setContentsMargins(0, 0, 0, 0);
    goc->addWidget(noiDung_);

    auto* doc = new QVBoxLayout(noiDung_);
    doc->setContentsMargins(0, 0, 0, 0);
    doc->setSpacing(0);

    thanhTren_ = new ThanhTren(!khongCuon_, noiDung_);
    thanhTren_->bamMay = [this] { dh_.datTrang(Trang::doMay); };
    thanhTren_->bamBanh = [this] { dh_.datTrang(Trang::chung); };
    thanhTren_->bamDong = [this] { emit dongCuaSo(); };
    thanhTren_->bamThuNho = [this] { emit thuNho(); };
    thanhTren_->bamPhongTo = [this] { emit phongTo(); };
    thanhTren_->bamSuKien = [this] {
        // Read at the click, so the link belongs to the hub's current event and not to the one
        // present when the bar was built.
        const auto sk = khay_.suKien();
        if (!sk || sk->link.isEmpty() || !khay_.taiKhoan()) return;
        khay_.taiKhoan()->moWeb(khay_.taiKhoan()->mayChu()->linkDu(sk->link));
    };
    doc->addWidget(thanhTren_);
    doc->addWidget(new Ke(true, noiDung_));

    auto* duoi = new QHBoxLayout();
    duoi->setSpacing(0);
    doc->addLayout(duoi, 1);

    duoi->addWidget(dungCot());
    duoi->addWidget(new Ke(false, noiDung_));

    vungTrang_ = new VungTrang(!khongCuon_, noiDung_);
    if (khongCuon_) {
        duoi->addWidget(vungTrang_, 1);
    } else {
        // The scroll bar stays clear of the window's resize strips at the trailing and bottom
        // edges, so it takes presses along its whole height.
        auto* le = new QVBoxLayout();
        le->setContentsMargins(0, 0, CuaSoChinh::canh, CuaSoChinh::canh);
        le->addWidget(vungTrang_);
        duoi->addLayout(le, 1);
    }

    // These come last because they fill the widgets made above. capNhat is called directly and not
    // through doi, so content built while hidden is filled too.
    doiTrang();
    capNhat();
}

QWidget* CuaSoChinhView::dungCot() {
    auto* cot = new QWidget(noiDung_);
    cot->setFixedWidth(rongCot);
    auto* cotLo = new QVBoxLayout(cot);
    cotLo->setContentsMargins(0, 16, 0, 14);
    cotLo->setSpacing(6);
    struct Hang {
        const char* icon;
        Trang trang;
    };
    // The account page is reached from the box below and the general page from the top bar, so on
    // either of them no row is marked.
    const Hang cacMuc[] = {
        {"house", Trang::tongQuan},
        {"waveform.path.ecg", Trang::doMay},
        {"character.bubble", Trang::dich},
        {"display", Trang::bang},
    };
    for (const Hang& h : cacMuc) {
        // The page is captured by value, since h refers to an array that is gone once this method
        // returns.
        auto* r = new MucRay(
            QString::fromLatin1(h.icon), tenTrang(h.trang), dh_.trang() == h.trang,
            [this, t = h.trang] { dh_.datTrang(t); }, cot);
        // doiTrang reads this back to match a row with the model's page.
        r->setProperty("trang", int(h.trang));
        hang_.append(r);
        cotLo->addWidget(r, 0, Qt::AlignHCenter);
    }
    cotLo->addStretch(1);
    oTaiKhoan_ = new OTaiKhoan([this] { dh_.datTrang(Trang::taiKhoan); }, cot);
    cotLo->addWidget(oTaiKhoan_, 0, Qt::AlignHCenter);
    return cot;
}

void CuaSoChinhView::doiTrang() {
    // The marks are set before the early return below, so they are right even when the page itself
    // stays.
    for (MucRay* r : std::as_const(hang_)) r->datChon(r->property("trang").toInt() == int(dh_.trang()));
    if (oTaiKhoan_) oTaiKhoan_->datChon(dh_.trang() == Trang::taiKhoan);
    // The same page again keeps the page that is there; another page starts afresh.
    if (trangDaDung_ == dh_.trang() || !vungTrang_) return;
    // After a rebuild this may still be the page inside the old content awaiting deletion; asking
    // for its deletion twice is harmless.
    bo(trang_);
    trang_ = taoTrang_ ? taoTrang_(dh_.trang(), vungTrang_->noi()) : nullptr;
    if (!trang_) trang_ = new TrangTieuDe(dh_.trang(), vungTrang_->noi());
    vungTrang_->datTrang(trang_);
    trangDaDung_ = dh_.trang();
}

// Reads the whole state anew whatever signal led here, so one call makes up for several missed
// ones. What the hub lacks is passed as a blank: no event, an empty machine name, no temperatures,
// an empty picture.
void CuaSoChinhView::capNhat() {
    if (thanhTren_) {
        const auto sk = khay_.suKien();
        thanhTren_->datSuKien(
            sk ? std::optional<ThanhTren::SuKien>(ThanhTren::SuKien{sk->chu, sk->nong, sk->tenTu, sk->tenDai})
               : std::nullopt);
        thanhTren_->datMay(tenMayNgan(khay_.mayChu() ? khay_.mayChu()->tenMay() : QString()), chuNhiet(khay_.soDo()),
                           khay_.soDo().has_value());
    }
    if (oTaiKhoan_) {
        const TaiKhoan* tk = khay_.taiKhoan();
        const bool coToken = khay_.mayChu() && khay_.mayChu()->coToken();
        // The token and the name are passed separately, because a token can be present while moi()
        // is still empty.
        const std::optional<QString> ten = tk && tk->moi() ? std::optional<QString>(tk->moi()->ten) : std::nullopt;
        oTaiKhoan_->datTaiKhoan(coToken, ten, tk ? tk->anh() : QImage());
        oTaiKhoan_->datChuaDoc(khay_.chuaDoc());
    }
}

// Gets the presses that child widgets leave unhandled, since Qt passes those up to the parent.
// Presses in the resize strips are taken earlier by the window's event filter.
void CuaSoChinhView::mousePressEvent(QMouseEvent* e) {
    // A press on the background moves the window.
    if (e->button() == Qt::LeftButton && window()->windowHandle() && !khongCuon_) {
        window()->windowHandle()->startSystemMove();
        return;
    }
    QWidget::mousePressEvent(e);
}

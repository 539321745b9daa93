/*
 * Lays out the top bar and runs three window buttons that are painted straight onto it, not made
 * as child widgets. The pills and the gear are children whose clicks go to the public
 * std::function members; these are looked up at the click, so they may be set late or left empty.
 * A change of pill content or of width ends in chiaCho(), which caps the pills' widths. hover_ and
 * nhan_ hold the index of a painted button, 0 to 2, or -1 for none.
 */
#include "ui/ThanhTren.h"

#include "core/NgonNgu.h"
#include "ui/DauLogo.h"
#include "ui/GiaoDien.h"
#include "ui/NutTron.h"
#include "ui/VienPc.h"
#include "ui/VienSuKien.h"

#include <QHBoxLayout>
#include <QMouseEvent>
#include <QPainter>

namespace {

constexpr qreal coNut = 12;

// The short rule between the machine pill and the gear.
class KeNgan : public QWidget {
public:
    explicit KeNgan(QWidget* parent) : QWidget(parent) { setFixedSize(1 + 4 + 4, 20); }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter(this).fillRect(QRect(4, 0, 1, 20), GiaoDien::kinh(GiaoDien::cheDo(this)).ke);
    }
};

}  // namespace

ThanhTren::ThanhTren(bool nutCuaSo, QWidget* parent) : QWidget(parent), nutCuaSo_(nutCuaSo) {
    setFixedHeight(cao);
    // Without tracking, moves arrive only while a button is held, and the symbols would not appear
    // on hover.
    setMouseTracking(true);
    auto* lo = new QHBoxLayout(this);
    // The left margin keeps the layout clear of the painted buttons, which the layout knows
    // nothing about.
    lo->setContentsMargins(choNut, 0, 18, 0);
    lo->setSpacing(10);

    dauLogo_ = new DauLogo(coLogo, this);
    lo->addWidget(dauLogo_, 0, Qt::AlignVCenter);
    lo->addStretch(1);

    suKien_ = new VienSuKien(QString(), false, this);
    suKien_->hide();
    connect(suKien_, &VienSuKien::bam, this, [this] {
        if (bamSuKien) bamSuKien();
    });
    lo->addWidget(suKien_, 0, Qt::AlignVCenter);

    may_ = new VienPc(QString(), QString(), false, this);
    connect(may_, &VienPc::bam, this, [this] {
        if (bamMay) bamMay();
    });
    lo->addWidget(may_, 0, Qt::AlignVCenter);
    ke_ = new KeNgan(this);
    lo->addWidget(ke_, 0, Qt::AlignVCenter);

    banh_ = new NutTron(QStringLiteral("gearshape"), coBanh, this);
    banh_->setToolTip(NgonNgu::chon(QStringLiteral("Chung"), QStringLiteral("General")));
    connect(banh_, &NutTron::bam, this, [this] {
        if (bamBanh) bamBanh();
    });
    lo->addWidget(banh_, 0, Qt::AlignVCenter);
}

void ThanhTren::datSuKien(const std::optional<SuKien>& suKien) {
    suKien_->setVisible(suKien.has_value());
    if (suKien) {
        suKien_->setChu(suKien->chu, suKien->tenTu, suKien->tenDai);
        suKien_->setNong(suKien->nong);
    }
    chiaCho();
}

void ThanhTren::datMay(const QString& ten, const QString& chu2, bool dangDo) {
    may_->setTen(ten);
    may_->setChu2(chu2);
    may_->setDangDo(dangDo);
    chiaCho();
}

void ThanhTren::resizeEvent(QResizeEvent* e) {
    QWidget::resizeEvent(e);
    chiaCho();
}

// Sets only maximum widths; the layout then places the pills within them. It must run after the
// pills have their new texts, because it reads their size hints.
void ThanhTren::chiaCho() {
    const int khoang = layout()->spacing();
    const QMargins le = layout()->contentsMargins();
    // The stretch after the logo takes no spacing; every item after the pills does.
    int cho = width() - le.left() - le.right() - dauLogo_->sizeHint().width() - ke_->width() -
              banh_->sizeHint().width() - 2 * khoang;
    const int canPc = may_->sizeHint().width();
    // isHidden() is the pill's own flag, so the choice is right even before the window is shown,
    // when isVisible() would be false.
    if (suKien_->isHidden()) {
        may_->setMaximumWidth(qMax(may_->minimumSizeHint().width(), cho));
        return;
    }
    // The event pill brings one more gap, besides those after the machine pill and after the rule.
    cho -= khoang;
    const int canSuKien = suKien_->sizeHint().width();
    // When both pills fit, these values lift the caps left by an earlier, tighter split.
    int toiDaSuKien = QWIDGETSIZE_MAX, toiDaPc = QWIDGETSIZE_MAX;
    if (canSuKien + canPc > cho) {
        // With 300 to share, needs of 200 and 180 give 150 each; an event needing 100 beside a
        // machine needing 250 gives 100 and 200; an event needing 250 beside a machine needing 100
        // gives 200 and 100.
        const int nua = cho / 2;
        if (canSuKien <= nua)
            toiDaSuKien = canSuKien;
        else if (canPc <= nua)
            toiDaSuKien = cho - canPc;
        else
            toiDaSuKien = nua;
        // The event pill's minimum wins over the split, and the machine pill pays for it down to
        // its own minimum.
        toiDaSuKien = qMax(toiDaSuKien, suKien_->minimumSizeHint().width());
        toiDaPc = cho - toiDaSuKien;
    }
    suKien_->setMaximumWidth(toiDaSuKien);
    may_->setMaximumWidth(qMax(may_->minimumSizeHint().width(), toiDaPc));
}

QRectF ThanhTren::khungNut(int i) const {
    // Left edges at 14, 34 and 54, so 8 lies between neighbours and the last ends at 66, inside
    // the left margin of 78.
    return QRectF(14 + i * 20, 14, coNut, coNut);
}

// The hit area is 3 larger on each side, 18 across. Neighbouring areas still lie 2 apart, so a
// point matches at most one button.
int ThanhTren::nutTai(const QPointF& p) const {
    if (nutCuaSo_)
        for (int i = 0; i < 3; ++i)
            if (khungNut(i).adjusted(-3, -3, 3, 3).contains(p)) return i;
    return -1;
}

void ThanhTren::paintEvent(QPaintEvent*) {
    if (!nutCuaSo_) return;
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    // Colours, symbols and the callbacks in mouseReleaseEvent() share one index order: close,
    // minimise, zoom. Change all three together.
    const QColor mau[3] = {GiaoDien::hong, GiaoDien::cam, GiaoDien::xanhOk};
    const char* kyHieu[3] = {"xmark", "minus", "arrow.up.right"};
    for (int i = 0; i < 3; ++i) {
        p.setPen(Qt::NoPen);
        p.setBrush(mau[i]);
        p.drawEllipse(khungNut(i));
        // Their symbols show while the pointer is over any of the three.
        if (hover_ >= 0)
            GiaoDien::veKyHieu(p, khungNut(i), QString::fromLatin1(kyHieu[i]), 9, QFont::Bold, QColor(0, 0, 0, 150));
    }
}

void ThanhTren::mousePressEvent(QMouseEvent* e) {
    nhan_ = e->button() == Qt::LeftButton ? nutTai(e->position()) : -1;
    // Anywhere else the press belongs to the window, which moves.
    if (nhan_ < 0) e->ignore();
}

void ThanhTren::mouseReleaseEvent(QMouseEvent* e) {
    const int nut = nutTai(e->position());
    // Cleared before anything else can return or call out, so no press is left over for a later
    // release.
    const int nhan = std::exchange(nhan_, -1);
    // A click counts only when released on the button it began on; sliding off cancels it.
    if (nut < 0 || nut != nhan) return;
    const std::function<void()>* f[] = {&bamDong, &bamThuNho, &bamPhongTo};
    if (*f[nut]) (*f[nut])();
}

void ThanhTren::mouseMoveEvent(QMouseEvent* e) {
    const int nut = nutTai(e->position());
    if (nut != hover_) {
        hover_ = nut;
        update();
    }
    // While no painted button is held, moves are passed on like the presses, so a drag of the
    // window gets both.
    if (nhan_ < 0) e->ignore();
}

void ThanhTren::leaveEvent(QEvent*) {
    hover_ = -1;
    update();
}

/*
 * Lays the segments out from the label widths and uses that one layout, khungDoan, for both
 * drawing and hit testing, so the two agree. A press stores its segment in doanBam_ and the
 * release is compared with it. A match changes chon_ and emits chonDoi, while setChon changes
 * chon_ silently.
 */
#include "ui/NutGat.h"

#include "ui/GiaoDien.h"

#include <QFontMetricsF>
#include <QMouseEvent>
#include <QPainter>

#include <cmath>

namespace {
constexpr qreal leDoan = 12;
QFont fontDoan() {
    return GiaoDien::font(12);
}
}  // namespace

NutGat::NutGat(const QStringList& nhan, int chon, QWidget* parent) : QWidget(parent), nhan_(nhan), chon_(chon) {
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    setCursor(Qt::PointingHandCursor);
}

void NutGat::setChon(int chon) {
    chon_ = chon;
    update();
}

void NutGat::setNhan(const QStringList& nhan) {
    nhan_ = nhan;
    updateGeometry();
    update();
}

// Sums the widths before segment i: with labels 30 and 40 wide, segment 1 starts at 3 + 54 = 57
// and is 64 wide. An index out of range gives an empty rectangle.
QRectF NutGat::khungDoan(int i) const {
    const QFontMetricsF fm(fontDoan());
    qreal x = dem;
    for (int j = 0; j < nhan_.size(); ++j) {
        const qreal rong = fm.horizontalAdvance(nhan_[j]) + 2 * leDoan;
        if (j == i) return QRectF(x, dem, rong, caoDoan);
        x += rong;
    }
    return {};
}

QSize NutGat::sizeHint() const {
    const QFontMetricsF fm(fontDoan());
    qreal rong = 2 * dem;
    for (const QString& n : nhan_) rong += fm.horizontalAdvance(n) + 2 * leDoan;
    const qreal cao = nhan_.isEmpty() ? 2 * dem : caoDoan + 2 * dem;
    return {int(std::ceil(rong)), int(std::ceil(cao))};
}

void NutGat::paintEvent(QPaintEvent*) {
    const GiaoDien::Kinh& k = GiaoDien::kinh(GiaoDien::cheDo(this));
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    // The pill takes the hint's size, not the widget's, because the segments are laid out from the
    // top-left corner as well.
    const QSize co = sizeHint();
    GiaoDien::veKhung(p, QRectF(0, 0, co.width(), co.height()), 9, k.the, k.vien);
    p.setFont(fontDoan());
    for (int i = 0; i < nhan_.size(); ++i) {
        const QRectF o = khungDoan(i);
        const bool duocChon = i == chon_;
        if (duocChon) GiaoDien::veKhung(p, o, 7, k.chon);
        p.setPen(duocChon ? k.chu : k.chuPhu);
        p.drawText(o, Qt::AlignCenter | Qt::TextSingleLine, nhan_[i]);
    }
}

// Neighbouring segments share an edge, and a point exactly on it goes to the left one, which is
// tested first.
int NutGat::doanTai(const QPointF& diem) const {
    for (int i = 0; i < nhan_.size(); ++i) {
        // The chip's whole height and the pill's padding above and below it answer the click.
        if (khungDoan(i).adjusted(0, -dem, 0, dem).contains(diem)) return i;
    }
    return -1;
}

void NutGat::mousePressEvent(QMouseEvent* e) {
    if (e->button() == Qt::LeftButton) doanBam_ = doanTai(e->position());
}

void NutGat::mouseReleaseEvent(QMouseEvent* e) {
    if (e->button() != Qt::LeftButton) return;
    // As with a button, only a release on the segment the press began on chooses it.
    const int i = doanTai(e->position());
    // Without i >= 0, a press and a release both outside the segments would match as -1 and -1.
    const bool trung = i >= 0 && i == doanBam_;
    doanBam_ = -1;
    if (!trung) return;
    chon_ = i;
    update();
    emit chonDoi(i);
}

#include "ui/ChuVe.h"

#include "core/NgonNgu.h"
#include "ui/MotDong.h"

#include <QClipboard>
#include <QContextMenuEvent>
#include <QFontMetricsF>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QLayoutItem>
#include <QMenu>
#include <QPainter>
#include <QTextBoundaryFinder>
#include <QTextLayout>

#include <cmath>

namespace {

// Widths a layout asks about in one pass; more are forgotten and asked again.
constexpr int nhoCao = 16;
// Longer texts take their preferred height from their line count.
constexpr qsizetype daiKhongXep = 10'000;

}  // namespace

ChuVe::ChuVe(const QString& chu, qreal co, int trongLuong, QColor GiaoDien::Kinh::*mau, QWidget* parent)
    : QWidget(parent), chu_(chu), co_(co), trongLuong_(trongLuong), font_(GiaoDien::font(co, trongLuong)), mau_(mau) {
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    doi();
}

ChuVe::~ChuVe() = default;

void ChuVe::setChu(const QString& chu) {
    if (chu == chu_) return;
    chu_ = chu;
    doi();
}

void ChuVe::setMau(QColor GiaoDien::Kinh::*mau) {
    mau_ = mau;
    update();
}

void ChuVe::setMauRieng(std::optional<QColor> mau) {
    mauRieng_ = mau;
    update();
}

void ChuVe::setDoMo(qreal doMo) {
    doMo_ = doMo;
    update();
}

void ChuVe::setTracking(qreal tracking) {
    tracking_ = tracking;
    font_ = GiaoDien::font(co_, trongLuong_, tracking_);
    doi();
}

void ChuVe::setXuongDong(bool xuongDong) {
    xuongDong_ = xuongDong;
    QSizePolicy sp(QSizePolicy::Preferred, xuongDong ? QSizePolicy::Minimum : QSizePolicy::Fixed);
    sp.setHeightForWidth(xuongDong);
    setSizePolicy(sp);
    doi();
}

void ChuVe::setDongToiDa(int n) {
    dongToiDa_ = qMax(0, n);
    doi();
}

void ChuVe::setCanh(Qt::Alignment canh) {
    canh_ = canh;
    update();
}

void ChuVe::setChonDuoc(bool chonDuoc) {
    chonDuoc_ = chonDuoc;
    setFocusPolicy(chonDuoc ? Qt::ClickFocus : Qt::NoFocus);
    if (chonDuoc)
        setCursor(Qt::IBeamCursor);
    else
        unsetCursor();
    neo_ = con_ = 0;
    update();
}

void ChuVe::setChep(std::function<void(const QString&)> chep) {
    chep_ = std::move(chep);
}

QString ChuVe::chuDaChon() const {
    if (!chonDuoc_ || neo_ == con_) return {};
    return chu_.mid(qMin(neo_, con_), qAbs(con_ - neo_));
}

void ChuVe::chonTatCa() {
    if (!chonDuoc_) return;
    neo_ = 0;
    con_ = int(hien_.size());
    chepChonChinh();
    update();
}

QColor ChuVe::mauHienTai() const {
    QColor c = mauRieng_ ? *mauRieng_ : GiaoDien::kinh(GiaoDien::cheDo(this)).*mau_;
    c.setAlphaF(c.alphaF() * doMo_);
    return c;
}

void ChuVe::doi() {
    if (xuongDong_) {
        // One character for one, so a selection's positions are the text's own.
        hien_ = chu_;
        hien_.replace(QLatin1Char('\n'), QChar::LineSeparator);
    } else {
        hien_ = MotDong::chu(chu_);
    }
    bo_.reset();
    boRong_ = -1;
    caoTheoRong_.clear();
    rongTuNhien_.reset();
    neo_ = con_ = 0;
    dangKeo_ = false;
    updateGeometry();
    update();
}

qreal ChuVe::caoDong() const {
    return QFontMetricsF(font_).height();
}

qreal ChuVe::rongTuNhien() const {
    if (rongTuNhien_) return *rongTuNhien_;
    qreal rong = 0;
    const QFontMetricsF fm(font_);
    if (!xuongDong_ || hien_.isEmpty()) {
        rong = fm.horizontalAdvance(hien_);
    } else if (dongToiDa_ == 0 && hien_.size() > daiKhongXep) {
        // A long text is not shaped for its hint: no paragraph is wider than its characters at
        // the widest a glyph of the font runs, so at that width each takes one row.
        qsizetype dai = 0;
        for (const QStringView dong : QStringView(hien_).split(QChar::LineSeparator)) dai = qMax(dai, dong.size());
        rong = qreal(dai) * qMax(fm.maxWidth(), 2 * co_);
    } else if (dongToiDa_ == 0) {
        // A layout of the whole text has as many lines as it is long.
        for (const QStringView dong : QStringView(hien_).split(QChar::LineSeparator))
            rong = qMax(rong, fm.horizontalAdvance(dong.toString()));
    } else {
        // Read off the layout in hand (a line limit keeps it short) rather than shaping the text
        // a second time: a paragraph's lines share its glyphs, so their widths and the spaces
        // they end on add up to its width on one line. A text the limit cuts counts what it shows.
        const QTextLayout& l = bo(boRong_ > 0 ? boRong_ : qMax(1, width()));
        qreal doan = 0;
        for (int i = 0; i < l.lineCount(); ++i) {
            const QTextLine dong = l.lineAt(i);
            qsizetype het = dong.textStart() + dong.textLength();
            const bool hetDoan = het >= hien_.size() || hien_.at(het - 1) == QChar::LineSeparator;
            if (het > dong.textStart() && hien_.at(het - 1) == QChar::LineSeparator) --het;
            qsizetype cach = het;
            while (cach > dong.textStart() && hien_.at(cach - 1).isSpace()) --cach;
            doan += dong.naturalTextWidth();
            if (cach < het) doan += fm.horizontalAdvance(hien_.mid(cach, het - cach));
            if (hetDoan || i + 1 == l.lineCount()) {
                rong = qMax(rong, doan);
                doan = 0;
            }
        }
    }
    rongTuNhien_ = qMin<qreal>(rong, QWIDGETSIZE_MAX);
    return *rongTuNhien_;
}

QTextLayout& ChuVe::bo(int rong) const {
    if (bo_ && boRong_ == rong) return *bo_;
    if (!bo_) {
        bo_ = std::make_unique<QTextLayout>(hien_, font_);
        QTextOption tuyChon;
        tuyChon.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
        bo_->setTextOption(tuyChon);
        bo_->setCacheEnabled(true);
    }
    bo_->beginLayout();
    qreal y = 0;
    for (int n = 0; dongToiDa_ == 0 || n < dongToiDa_; ++n) {
        QTextLine dong = bo_->createLine();
        if (!dong.isValid()) break;
        dong.setLineWidth(rong);
        dong.setPosition(QPointF(0, y));
        y += dong.height();
    }
    bo_->endLayout();
    boRong_ = rong;
    if (caoTheoRong_.size() >= nhoCao) caoTheoRong_.clear();
    caoTheoRong_.insert(rong, int(std::ceil(caoBo(*bo_))));
    return *bo_;
}

qreal ChuVe::caoBo(const QTextLayout& bo) const {
    if (bo.lineCount() == 0) return caoDong();
    const QTextLine cuoi = bo.lineAt(bo.lineCount() - 1);
    return cuoi.y() + cuoi.height();
}

QSize ChuVe::sizeHint() const {
    const int rong = int(std::ceil(rongTuNhien()));
    if (!xuongDong_) return {rong, int(std::ceil(caoDong()))};
    if (hien_.isEmpty()) return {rong, int(std::ceil(caoDong()))};
    // At its natural width every paragraph fits on one row. When the layout in hand wraps none
    // either, it has those rows; a short text is laid out at that width, unless its line limit
    // gave it a layout already; otherwise the rows are counted rather than the text shaped again.
    if (bo_ && rong <= boRong_) return {rong, int(std::ceil(caoBo(*bo_)))};
    if (hien_.size() <= daiKhongXep && (dongToiDa_ == 0 || !bo_)) return {rong, heightForWidth(rong)};
    qsizetype dong = hien_.count(QChar::LineSeparator) + 1;
    if (dongToiDa_ > 0) dong = qMin<qsizetype>(dong, dongToiDa_);
    return {rong, int(std::ceil(dong * caoDong()))};
}

QSize ChuVe::minimumSizeHint() const {
    if (!xuongDong_) return {0, int(std::ceil(caoDong()))};
    // Wrapped text can be narrow; its height then comes from heightForWidth, so the minimum
    // stays one line lest a layout reserve the height of the narrowest wrap.
    return {qMin(int(std::ceil(rongTuNhien())), int(std::ceil(co_ * 6))), int(std::ceil(caoDong()))};
}

int ChuVe::heightForWidth(int w) const {
    if (!xuongDong_ || hien_.isEmpty()) return int(std::ceil(caoDong()));
    w = qMax(1, w);
    const auto da = caoTheoRong_.constFind(w);
    if (da != caoTheoRong_.constEnd()) return *da;
    // A long text asked about at its natural width, or at the widest a layout gives (its
    // preferred size), has one row per paragraph, known without laying it out.
    if (dongToiDa_ == 0 && hien_.size() > daiKhongXep && w >= qMin(rongTuNhien(), qreal(QLAYOUTSIZE_MAX))) {
        const int cao = int(std::ceil((hien_.count(QChar::LineSeparator) + 1) * caoDong()));
        if (caoTheoRong_.size() >= nhoCao) caoTheoRong_.clear();
        caoTheoRong_.insert(w, cao);
        return cao;
    }
    bo(w);
    return caoTheoRong_.value(w);
}

void ChuVe::veCat(QPainter& p, const QRectF& khung, int co, const QString& chu, const QFont& font, qreal rong) {
    p.drawText(khung, co, QFontMetricsF(font).elidedText(chu, Qt::ElideRight, rong));
}

void ChuVe::paintEvent(QPaintEvent* e) {
    if (hien_.isEmpty()) return;
    QPainter p(this);
    p.setRenderHint(QPainter::TextAntialiasing);
    p.setFont(font_);
    p.setPen(mauHienTai());
    if (!xuongDong_) {
        veCat(p, QRectF(rect()), int(canh_) | Qt::TextSingleLine, hien_, font_, width());
        return;
    }
    QList<QTextLayout::FormatRange> chon;
    if (chonDuoc_ && neo_ != con_) {
        QTextLayout::FormatRange r;
        r.start = qMin(neo_, con_);
        r.length = qAbs(con_ - neo_);
        r.format.setBackground(
            QColor(GiaoDien::timSang.red(), GiaoDien::timSang.green(), GiaoDien::timSang.blue(), 120));
        chon.append(r);
    }
    const QTextLayout& l = bo(width());
    const QTextLine cuoi = l.lineCount() > 0 ? l.lineAt(l.lineCount() - 1) : QTextLine();
    const bool biCat =
        dongToiDa_ > 0 && l.lineCount() == dongToiDa_ && cuoi.textStart() + cuoi.textLength() < hien_.size();
    // Only the lines in the exposed area are drawn; a text the line limit cuts ends its last
    // line with an ellipsis.
    const QRectF vung = biCat ? QRectF(e->rect()) & QRectF(0, 0, width(), cuoi.y() - 0.5) : QRectF(e->rect());
    if (!vung.isEmpty()) l.draw(&p, QPointF(0, 0), chon, vung);
    if (biCat && QRectF(e->rect()).intersects(cuoi.rect())) veDongCat(p, cuoi, chon);
}

void ChuVe::veDongCat(QPainter& p, const QTextLine& dong, const QList<QTextLayout::FormatRange>& chon) const {
    const QFontMetricsF fm(font_);
    const QString elip(QChar(0x2026));
    QString s = hien_.mid(dong.textStart(), dong.textLength());
    while (!s.isEmpty() && s.back().isSpace()) s.chop(1);
    const QString hien =
        fm.horizontalAdvance(s + elip) <= width() ? s + elip : fm.elidedText(s + elip, Qt::ElideRight, width());
    QTextLayout bo(hien, font_);
    QTextOption tuyChon;
    tuyChon.setWrapMode(QTextOption::NoWrap);
    bo.setTextOption(tuyChon);
    bo.beginLayout();
    QTextLine d = bo.createLine();
    d.setLineWidth(width());
    d.setPosition(QPointF(0, dong.y()));
    bo.endLayout();
    // The selection's part on this line, the ellipsis with it when it goes on past the line.
    const qsizetype giu = hien.size() - 1;
    QList<QTextLayout::FormatRange> chonDong;
    for (QTextLayout::FormatRange r : chon) {
        const qsizetype dau = qMax<qsizetype>(r.start - dong.textStart(), 0);
        const qsizetype het = r.start + r.length - dong.textStart();
        if (het <= dau || dau >= giu) continue;
        r.start = int(dau);
        r.length = int((het > giu ? hien.size() : het) - dau);
        chonDong.append(r);
    }
    bo.draw(&p, QPointF(0, 0), chonDong);
}

int ChuVe::viTriTai(const QPointF& p) const {
    const QTextLayout& l = bo(width());
    if (l.lineCount() == 0) return 0;
    int dau = 0, cuoi = l.lineCount() - 1;
    while (dau < cuoi) {
        const int giua = (dau + cuoi + 1) / 2;
        if (l.lineAt(giua).y() <= p.y())
            dau = giua;
        else
            cuoi = giua - 1;
    }
    return l.lineAt(dau).xToCursor(p.x());
}

void ChuVe::chep(const QString& s) const {
    if (s.isEmpty()) return;
    if (chep_)
        chep_(s);
    else
        QGuiApplication::clipboard()->setText(s);
}

void ChuVe::chepChonChinh() const {
    // X11's primary selection: what is selected pastes with the middle button.
    QClipboard* banTam = QGuiApplication::clipboard();
    const QString s = chuDaChon();
    if (!s.isEmpty() && banTam->supportsSelection()) banTam->setText(s, QClipboard::Selection);
}

void ChuVe::mousePressEvent(QMouseEvent* e) {
    if (!chonDuoc_ || !xuongDong_ || e->button() != Qt::LeftButton) return QWidget::mousePressEvent(e);
    const int o = viTriTai(e->position());
    if (e->modifiers() & Qt::ShiftModifier)
        con_ = o;
    else
        neo_ = con_ = o;
    dangKeo_ = true;
    update();
}

void ChuVe::mouseMoveEvent(QMouseEvent* e) {
    if (!dangKeo_) return QWidget::mouseMoveEvent(e);
    con_ = viTriTai(e->position());
    update();
}

void ChuVe::mouseReleaseEvent(QMouseEvent* e) {
    const bool keo = std::exchange(dangKeo_, false);
    if (!chonDuoc_ || neo_ == con_) {
        // A plain click belongs to whatever holds the text.
        e->ignore();
        return;
    }
    if (keo) chepChonChinh();
}

void ChuVe::mouseDoubleClickEvent(QMouseEvent* e) {
    if (!chonDuoc_ || !xuongDong_ || e->button() != Qt::LeftButton) return QWidget::mouseDoubleClickEvent(e);
    const int o = viTriTai(e->position());
    QTextBoundaryFinder tu(QTextBoundaryFinder::Word, hien_);
    tu.setPosition(o);
    const int dau = tu.isAtBoundary() ? o : int(tu.toPreviousBoundary());
    tu.setPosition(o);
    const int cuoi = int(tu.toNextBoundary());
    neo_ = qMax(0, dau);
    con_ = cuoi < 0 ? int(hien_.size()) : cuoi;
    chepChonChinh();
    update();
}

void ChuVe::keyPressEvent(QKeyEvent* e) {
    if (!chonDuoc_ || !xuongDong_) return QWidget::keyPressEvent(e);
    if (e == QKeySequence::Copy) {
        chep(chuDaChon());
        return;
    }
    if (e == QKeySequence::SelectAll) {
        chonTatCa();
        return;
    }
    const QTextLayout& l = bo(width());
    int moi = -1;
    if (e == QKeySequence::SelectNextChar)
        moi = l.nextCursorPosition(con_);
    else if (e == QKeySequence::SelectPreviousChar)
        moi = l.previousCursorPosition(con_);
    else if (e == QKeySequence::SelectNextWord)
        moi = l.nextCursorPosition(con_, QTextLayout::SkipWords);
    else if (e == QKeySequence::SelectPreviousWord)
        moi = l.previousCursorPosition(con_, QTextLayout::SkipWords);
    else if (e == QKeySequence::SelectStartOfDocument || e == QKeySequence::SelectStartOfLine)
        moi = 0;
    else if (e == QKeySequence::SelectEndOfDocument || e == QKeySequence::SelectEndOfLine)
        moi = int(hien_.size());
    if (moi < 0) return QWidget::keyPressEvent(e);
    con_ = moi;
    chepChonChinh();
    update();
}

void ChuVe::contextMenuEvent(QContextMenuEvent* e) {
    if (!chonDuoc_ || !xuongDong_) return QWidget::contextMenuEvent(e);
    auto* menu = new QMenu(this);
    menu->setAttribute(Qt::WA_DeleteOnClose);
    QAction* chepMuc = menu->addAction(NgonNgu::chon(QStringLiteral("Chép"), QStringLiteral("Copy")));
    chepMuc->setEnabled(neo_ != con_);
    connect(chepMuc, &QAction::triggered, this, [this] { chep(chuDaChon()); });
    connect(menu->addAction(NgonNgu::chon(QStringLiteral("Chọn tất cả"), QStringLiteral("Select all"))),
            &QAction::triggered, this, &ChuVe::chonTatCa);
    menu->popup(e->globalPos());
}

void ChuVe::focusOutEvent(QFocusEvent* e) {
    // The context menu takes the focus for a moment; the selection stays for it.
    if (e->reason() != Qt::PopupFocusReason && neo_ != con_) {
        neo_ = con_;
        update();
    }
    QWidget::focusOutEvent(e);
}

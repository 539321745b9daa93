#include "assistant/VessaView.h"

#include "assistant/VessaModel.h"
#include "core/NgonNgu.h"
#include "ui/ChuVe.h"
#include "ui/GiaoDien.h"
#include "ui/Ke.h"
#include "ui/NenKinh.h"
#include "ui/NutCoBan.h"

#include <QHBoxLayout>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPaintEngine>
#include <QPainter>
#include <QPainterPath>
#include <QScrollArea>
#include <QScrollBar>
#include <QVBoxLayout>
#include <QWindow>

namespace {

QString chuO() {
    return NgonNgu::chon(QStringLiteral("Hỏi Vessa…"), QStringLiteral("Ask Vessa…"));
}

// Vessa's picture in a circle with a pink ring inside its edge.
class AnhVessa : public QWidget {
public:
    explicit AnhVessa(QWidget* parent) : QWidget(parent) { setFixedSize(38, 38); }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        p.setRenderHint(QPainter::SmoothPixmapTransform);
        const QRectF o(0, 0, 38, 38);
        QPainterPath tron;
        tron.addEllipse(o);
        p.save();
        p.setClipPath(tron);
        p.drawImage(o, GiaoDien::vessa());
        p.restore();
        QColor vien = GiaoDien::hongNhat;
        vien.setAlphaF(0.6);
        p.setPen(QPen(vien, 1.5));
        p.setBrush(Qt::NoBrush);
        p.drawEllipse(o.adjusted(0.75, 0.75, -0.75, -0.75));
    }
};

// The rounded bar around the field: opaque in the light scheme, 60 % in the dark.
class ThanhNhap : public QWidget {
public:
    explicit ThanhNhap(QWidget* parent) : QWidget(parent) { setFixedHeight(48); }

protected:
    void paintEvent(QPaintEvent*) override {
        const GiaoDien::CheDo cs = GiaoDien::cheDo(this);
        const GiaoDien::Kinh& k = GiaoDien::kinh(cs);
        QColor nen = k.o;
        nen.setAlphaF(nen.alphaF() * (cs == GiaoDien::CheDo::sang ? 1.0 : 0.6));
        QPainter p(this);
        GiaoDien::veKhung(p, QRectF(rect()), 12, nen, k.vien, 1);
    }
};

// The text field, in the palette's colours; a capture draws the static placeholder instead.
class ONhap : public QLineEdit {
public:
    explicit ONhap(QWidget* parent) : QLineEdit(parent) {
        setFrame(false);
        setFont(GiaoDien::font(14));
        setAttribute(Qt::WA_MacShowFocusRect, false);
    }

protected:
    void paintEvent(QPaintEvent* e) override {
        const GiaoDien::Kinh& k = GiaoDien::kinh(GiaoDien::cheDo(this));
        if (GiaoDien::chupAnh(this)) {
            QPainter p(this);
            p.setFont(font());
            p.setPen(k.chuNhat);
            p.drawText(QRectF(rect()), Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine, chuO());
            return;
        }
        if (palette().color(QPalette::Text) != k.chu || palette().color(QPalette::PlaceholderText) != k.chuNhat) {
            QPalette mauSac = palette();
            mauSac.setColor(QPalette::Text, k.chu);
            mauSac.setColor(QPalette::PlaceholderText, k.chuNhat);
            mauSac.setColor(QPalette::Base, Qt::transparent);
            mauSac.setColor(QPalette::Window, Qt::transparent);
            setPalette(mauSac);
        }
        QLineEdit::paintEvent(e);
    }
};

// The round send button on the brand gradient; dimmed while it cannot be used.
class NutGui : public NutCoBan {
public:
    explicit NutGui(QWidget* parent) : NutCoBan(parent) { setFixedSize(32, 32); }
    QSize sizeHint() const override { return {32, 32}; }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        p.setOpacity(isEnabled() ? doMoNhan() : 0.5);
        p.setPen(Qt::NoPen);
        p.setBrush(GiaoDien::gradient());
        p.drawEllipse(QRectF(0, 0, 32, 32));
        GiaoDien::veKyHieu(p, QRectF(0, 0, 32, 32), QStringLiteral("arrow.up"), 13, QFont::Bold, Qt::white);
    }
};

}  // namespace

VessaView::VessaView(VessaModel& m, QWidget* parent) : QWidget(parent), m_(m) {
    // The glass itself is drawn through an image at the panel's opacity; it never shows.
    nen_ = new NenKinh(this);
    nen_->hide();

    auto* cot = new QVBoxLayout(this);
    cot->setContentsMargins(0, 0, 0, 0);
    cot->setSpacing(0);

    taoDau(cot);
    cot->addWidget(new Ke(true, this));
    taoDanhSach(cot);
    taoDuoi(cot);

    nutGui_->setFocusPolicy(Qt::NoFocus);

    // A new line, from either side, brings the newest line into view; wrapped lines settle
    // their height over several layout passes, so the list keeps to its end until the user
    // scrolls it.
    connect(cuon_->verticalScrollBar(), &QScrollBar::rangeChanged, this, [this](int, int toiDa) {
        if (cuonXuong_) cuon_->verticalScrollBar()->setValue(toiDa);
    });
    connect(cuon_->verticalScrollBar(), &QScrollBar::actionTriggered, this, [this] { cuonXuong_ = false; });

    oNhap_->setText(m_.hoi());
    connect(oNhap_, &QLineEdit::textEdited, &m_, &VessaModel::datHoi);
    connect(oNhap_, &QLineEdit::returnPressed, this, &VessaView::gui);
    connect(nutGui_, &QAbstractButton::clicked, this, &VessaView::gui);
    connect(&m_, &VessaModel::hoiDoi, this, [this] {
        if (oNhap_->text() != m_.hoi()) oNhap_->setText(m_.hoi());
    });
    connect(&m_, &VessaModel::dangHoiDoi, this, [this] { nutGui_->setEnabled(!m_.dangHoi()); });
    connect(&m_, &VessaModel::nhanDuoiDoi, this, [this] { chan_->setChu(m_.nhanDuoi()); });
    connect(&m_, &VessaModel::dongDoi, this, &VessaView::capNhatDong);
    nutGui_->setEnabled(!m_.dangHoi());

    capNhatChu();
    capNhatDong();
    resize(sizeHint());
}

// Vessa's picture, the title and the subtitle.
void VessaView::taoDau(QVBoxLayout* cot) {
    auto* dau = new QHBoxLayout;
    dau->setContentsMargins(18, 30, 18, 12);
    dau->setSpacing(12);
    if (!GiaoDien::vessa().isNull()) dau->addWidget(new AnhVessa(this), 0, Qt::AlignVCenter);
    auto* chuDau = new QVBoxLayout;
    chuDau->setSpacing(2);
    tieuDe_ = new ChuVe(QString(), 15, QFont::DemiBold, &GiaoDien::Kinh::chu, this);
    phuDe_ = new ChuVe(QString(), 11, QFont::Normal, &GiaoDien::Kinh::chuPhu, this);
    phuDe_->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    chuDau->addWidget(tieuDe_);
    chuDau->addWidget(phuDe_);
    dau->addLayout(chuDau, 1);
    cot->addLayout(dau);
}

// The chat lines, scrolling.
void VessaView::taoDanhSach(QVBoxLayout* cot) {
    cuon_ = new QScrollArea(this);
    cuon_->setFrameShape(QFrame::NoFrame);
    cuon_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // The indicator lies over the list's right margin: the lines keep one width whether it shows
    // or not, so a long answer is laid out once, not again when the list starts to scroll.
    cuon_->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    chiBao_ = new QScrollBar(Qt::Vertical, cuon_);
    chiBao_->raise();
    chiBao_->hide();
    cuon_->installEventFilter(this);
    QScrollBar* thanh = cuon_->verticalScrollBar();
    connect(thanh, &QScrollBar::rangeChanged, chiBao_, [this, thanh](int tu, int den) {
        chiBao_->setPageStep(thanh->pageStep());
        chiBao_->setRange(tu, den);
        chiBao_->setVisible(den > tu);
    });
    connect(thanh, &QScrollBar::valueChanged, chiBao_, &QScrollBar::setValue);
    connect(chiBao_, &QScrollBar::valueChanged, thanh, &QScrollBar::setValue);
    connect(chiBao_, &QScrollBar::actionTriggered, this, [this] { cuonXuong_ = false; });
    cuon_->setWidgetResizable(true);
    cuon_->setAutoFillBackground(false);
    noiDung_ = new QWidget;
    boDong_ = new QVBoxLayout(noiDung_);
    boDong_->setContentsMargins(18, 18, 18, 18);
    boDong_->setSpacing(14);
    boDong_->addStretch(1);
    cuon_->setWidget(noiDung_);
    // The glass shows through the list: the scroll area fills its content unless told not to.
    noiDung_->setAutoFillBackground(false);
    cuon_->viewport()->setAutoFillBackground(false);
    // A slim indicator that reads on both palettes.
    chiBao_->setStyleSheet(QStringLiteral(
        "QScrollBar:vertical { background: transparent; width: 8px; margin: 2px 2px 2px 0; }"
        "QScrollBar::handle:vertical { background: rgba(128, 128, 150, 110); border-radius: 3px; min-height: 24px; }"
        "QScrollBar::add-line:vertical, QScrollBar::sub-line:vertical { height: 0; }"
        "QScrollBar::add-page:vertical, QScrollBar::sub-page:vertical { background: transparent; }"));
    cot->addWidget(cuon_, 1);
}

// The input bar with its send button, and the footer line under it.
void VessaView::taoDuoi(QVBoxLayout* cot) {
    auto* duoi = new QVBoxLayout;
    duoi->setContentsMargins(16, 16, 16, 16);
    duoi->setSpacing(6);
    thanhNhap_ = new ThanhNhap(this);
    auto* hang = new QHBoxLayout(thanhNhap_);
    hang->setContentsMargins(14, 0, 8, 0);
    hang->setSpacing(8);
    oNhap_ = new ONhap(thanhNhap_);
    hang->addWidget(oNhap_, 1, Qt::AlignVCenter);
    nutGui_ = new NutGui(thanhNhap_);
    hang->addWidget(nutGui_, 0, Qt::AlignVCenter);
    duoi->addWidget(thanhNhap_);
    chan_ = new ChuVe(m_.nhanDuoi(), 10.5, QFont::Normal, &GiaoDien::Kinh::chuNhat, this);
    duoi->addWidget(chan_);
    cot->addLayout(duoi);
}

VessaView::~VessaView() = default;

QList<QWidget*> VessaView::dongViews() const {
    return dongViews_;
}

void VessaView::datBoGoc(qreal bo) {
    boGoc_ = bo;
    update();
}

void VessaView::datNenDac(bool dac) {
    nenDac_ = dac;
    update();
}

void VessaView::gui() {
    // The model refuses a second send while one is on its way.
    m_.gui();
}

void VessaView::capNhatChu() {
    tieuDe_->setChu(NgonNgu::chon(QStringLiteral("Hỏi Vessa"), QStringLiteral("Ask Vessa")));
    phuDe_->setChu(
        NgonNgu::chon(QStringLiteral("Hỏi về Velmora, game, cấu hình… Vessa thấy cả nhiệt độ máy bạn."),
                      QStringLiteral("Ask about Velmora, games, your rig… Vessa can see your Mac's temps.")));
    oNhap_->setPlaceholderText(chuO());
    chan_->setChu(m_.nhanDuoi());
}

void VessaView::capNhatDong() {
    const QList<VessaModel::Dong>& ds = m_.dong();
    // Lines are only appended; a list replaced whole is built again.
    bool noiTiep = dongViews_.size() <= ds.size();
    for (qsizetype i = 0; noiTiep && i < dongViews_.size(); ++i)
        noiTiep = dongViews_[i]->property("dongId").toUuid() == ds[i].id;
    if (!noiTiep) {
        qDeleteAll(dongViews_);
        dongViews_.clear();
    }
    const qsizetype truoc = dongViews_.size();
    for (qsizetype i = dongViews_.size(); i < ds.size(); ++i) {
        const VessaModel::Dong& d = ds[i];
        auto* w = new QWidget(noiDung_);
        // At the list's width from the start, so that a long text is laid out at the width it
        // is drawn, not first at a widget's default.
        w->resize(noiDung_->width() - boDong_->contentsMargins().left() - boDong_->contentsMargins().right(), 0);
        w->setProperty("dongId", d.id);
        auto* lo = new QVBoxLayout(w);
        lo->setContentsMargins(0, 0, 0, 0);
        lo->setSpacing(3);
        auto* ai = new ChuVe(d.ai, 11.5, QFont::DemiBold, &GiaoDien::Kinh::chu, w);
        ai->setMauRieng(d.mauTen);
        auto* chu = new ChuVe(d.chu, 13.5, QFont::Normal, &GiaoDien::Kinh::chu, w);
        chu->setXuongDong(true);
        // The answer can be selected and copied; a press elsewhere on the line moves the panel.
        chu->setChonDuoc(true);
        lo->addWidget(ai);
        lo->addWidget(chu);
        boDong_->insertWidget(boDong_->count() - 1, w);
        dongViews_.append(w);
    }
    if (ds.isEmpty() || (noiTiep && dongViews_.size() == truoc)) return;
    cuonXuong_ = true;
    cuon_->verticalScrollBar()->setValue(cuon_->verticalScrollBar()->maximum());
}

bool VessaView::eventFilter(QObject* o, QEvent* e) {
    if (o == cuon_ && e->type() == QEvent::Resize) {
        const int rong = chiBao_->sizeHint().width();
        chiBao_->setGeometry(cuon_->width() - rong, 0, rong, cuon_->height());
    }
    return QWidget::eventFilter(o, e);
}

void VessaView::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const GiaoDien::CheDo cs = GiaoDien::cheDo(this);
    // A solid ground fills the whole rectangle, left to the window's mask to cut: clipped to the
    // curve, its smoothed edge would let the window's own (light) ground show through as a rim.
    if (nenDac_) p.fillRect(rect(), GiaoDien::kinh(cs).nenDuoi);
    if (boGoc_ > 0) {
        QPainterPath goc;
        goc.addRoundedRect(QRectF(rect()), boGoc_, boGoc_);
        p.setClipPath(goc);
    }
    // The glass at the panel's opacity, drawn at the target's own pixel density; it depends on
    // nothing else, so it is drawn again only when one of them changes.
    const qreal tiLe = p.paintEngine() && p.paintEngine()->paintDevice()
                           ? p.paintEngine()->paintDevice()->devicePixelRatioF()
                           : devicePixelRatioF();
    if (kinh_.isNull() || kinhCo_ != size() || kinh_.devicePixelRatio() != tiLe || kinhCheDo_ != cs) {
        kinh_ = QImage((QSizeF(size()) * tiLe).toSize(), QImage::Format_ARGB32_Premultiplied);
        kinh_.setDevicePixelRatio(tiLe);
        kinh_.fill(Qt::transparent);
        nen_->resize(size());
        nen_->render(&kinh_, QPoint(), QRegion(), QWidget::RenderFlags());
        kinhCo_ = size();
        kinhCheDo_ = cs;
    }
    p.setOpacity(doMoNen);
    p.drawImage(QPointF(0, 0), kinh_);
}

void VessaView::showEvent(QShowEvent* e) {
    QWidget::showEvent(e);
    // Texts follow the language in force each time the panel shows.
    capNhatChu();
    if (!GiaoDien::chupAnh(this)) oNhap_->setFocus(Qt::ActiveWindowFocusReason);
}

void VessaView::mousePressEvent(QMouseEvent* e) {
    if (e->button() != Qt::LeftButton) return QWidget::mousePressEvent(e);
    // The background moves the window.
    QWindow* cua = window()->windowHandle();
    if (cua && cua->startSystemMove()) return;
    keo_ = e->globalPosition().toPoint() - window()->pos();
}

void VessaView::mouseMoveEvent(QMouseEvent* e) {
    if (keo_ && (e->buttons() & Qt::LeftButton)) window()->move(e->globalPosition().toPoint() - *keo_);
}

void VessaView::mouseReleaseEvent(QMouseEvent* e) {
    keo_.reset();
    QWidget::mouseReleaseEvent(e);
}

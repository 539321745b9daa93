/*
 * Keeps one current light or dark value and pushes its changes to the attached windows. The
 * constructor, the setters, the desktop's signal and a palette change all run tinhLai, which
 * repaints and signals only when the result differs. An attached window carries a property
 * pointing back here, which the destructor clears.
 */
#include "ui/CheDoMau.h"

#include "platform/ColorScheme.h"

#include <QApplication>
#include <QEvent>
#include <QPalette>

CheDoMau::CheDoMau(ColorScheme* desktop, QObject* parent) : QObject(parent), desktop_(desktop) {
    if (desktop_) connect(desktop_, &ColorScheme::preferenceChanged, this, &CheDoMau::tinhLai);
    // Without a desktop preference the palette decides, and the palette can change.
    if (qApp) qApp->installEventFilter(this);
    tinhLai();
}

// A window since attached to another service keeps that service's pointer.
CheDoMau::~CheDoMau() {
    // Windows that outlive the service fall back to the palette rather than ask a dead one.
    for (const auto& g : std::as_const(goc_))
        if (g && g->property(thuocTinh).value<QObject*>() == this) g->setProperty(thuocTinh, QVariant());
}

GiaoDien::CheDo CheDoMau::theoMauUngDung() {
    const QColor nen = QGuiApplication::palette().color(QPalette::Window);
    return nen.lightness() < 128 ? GiaoDien::CheDo::toi : GiaoDien::CheDo::sang;
}

void CheDoMau::datCaiDat(const QString& giaoDien) {
    caiDat_ = giaoDien;
    tinhLai();
}

void CheDoMau::datEp(std::optional<GiaoDien::CheDo> ep) {
    ep_ = ep;
    tinhLai();
}

void CheDoMau::ganVao(QWidget* goc) {
    if (!goc) return;
    // Set before the duplicate check, so attaching again reclaims a window another service took
    // over.
    goc->setProperty(thuocTinh, QVariant::fromValue<QObject*>(this));
    for (const auto& g : std::as_const(goc_))
        if (g == goc) return;
    goc_.append(goc);
    goc->update();
}

bool CheDoMau::eventFilter(QObject* o, QEvent* e) {
    // A filter on the application sees events for its other objects too, hence the check on the
    // receiver.
    if (o == qApp && e->type() == QEvent::ApplicationPaletteChange) tinhLai();
    return QObject::eventFilter(o, e);
}

void CheDoMau::tinhLai() {
    GiaoDien::CheDo moi;
    if (ep_) {
        moi = *ep_;
    } else if (caiDat_ == QLatin1String("sang")) {
        moi = GiaoDien::CheDo::sang;
    } else if (caiDat_ == QLatin1String("toi")) {
        moi = GiaoDien::CheDo::toi;
    } else {
        const ColorScheme::Preference p = desktop_ ? desktop_->preference() : ColorScheme::Preference::None;
        if (p == ColorScheme::Preference::Dark)
            moi = GiaoDien::CheDo::toi;
        else if (p == ColorScheme::Preference::Light)
            moi = GiaoDien::CheDo::sang;
        else
            moi = theoMauUngDung();
    }
    if (moi == hienTai_) return;
    hienTai_ = moi;
    // Windows destroyed meanwhile leave null pointers; dropping them lets the loop dereference
    // freely.
    goc_.removeAll(nullptr);
    for (const auto& g : std::as_const(goc_)) {
        g->update();
        for (QWidget* con : g->findChildren<QWidget*>()) con->update();
    }
    // Sent after hienTai_ is stored, so slots calling hienTai() read the new scheme.
    emit cheDoDoi(moi);
}

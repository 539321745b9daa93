#include "ui/VungTrang.h"

#include <QEvent>
#include <QScrollBar>
#include <algorithm>

VungTrang::VungTrang(bool cuon, QWidget* parent) : QScrollArea(parent), noi_(new QWidget) {
    setFrameShape(QFrame::NoFrame);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setVerticalScrollBarPolicy(cuon ? Qt::ScrollBarAsNeeded : Qt::ScrollBarAlwaysOff);
    // The page's height is ours to decide: the scroll area only follows the content's size.
    setWidgetResizable(false);
    // The glass shows through.
    setAutoFillBackground(false);
    viewport()->setAutoFillBackground(false);
    setWidget(noi_);
    // Set after setWidget, which fills the content's background.
    noi_->setAutoFillBackground(false);
    // A page whose content changes asks its parent, which has no layout, to lay it out again.
    noi_->installEventFilter(this);
    verticalScrollBar()->setSingleStep(20);
    // A slim bar that reads on the glass of both palettes.
    verticalScrollBar()->setStyleSheet(QStringLiteral(
        "QScrollBar:vertical { background: transparent; width: 10px; margin: 2px 2px 2px 0; }"
        "QScrollBar::handle:vertical { background: rgba(128, 128, 150, 120); border-radius: 4px; min-height: 28px; }"
        "QScrollBar::add-line:vertical, QScrollBar::sub-line:vertical { height: 0; }"
        "QScrollBar::add-page:vertical, QScrollBar::sub-page:vertical { background: transparent; }"));
}

int VungTrang::rongTrang(int rong) {
    return std::clamp(rong - trai - phai, 0, cotToiDa - trai - phai);
}

void VungTrang::datTrang(QWidget* trang) {
    trang_ = trang;
    if (trang_) {
        if (trang_->parentWidget() != noi_) trang_->setParent(noi_);
        trang_->move(trai, tren);
        trang_->show();
    }
    sapXep();
    verticalScrollBar()->setValue(0);
}

void VungTrang::sapXep() {
    // Resizing the content shows or hides the scroll bar, which narrows or widens the viewport
    // and brings us back here: that pass runs once this one is done.
    if (dangXep_) {
        lai_ = true;
        return;
    }
    dangXep_ = true;
    for (int lan = 0; lan < 3; ++lan) {
        lai_ = false;
        const QSize vung = viewport()->size();
        int caoTrang = 0;
        if (trang_ && !trang_->isHidden()) {
            const int rong = rongTrang(vung.width());
            int cao = trang_->hasHeightForWidth() ? trang_->heightForWidth(rong) : -1;
            if (cao < 0) cao = trang_->sizeHint().height();
            caoTrang = std::clamp(std::max(cao, trang_->minimumSizeHint().height()), trang_->minimumHeight(),
                                  trang_->maximumHeight());
            trang_->setGeometry(trai, tren, rong, caoTrang);
        }
        noi_->resize(vung.width(), std::max(vung.height(), tren + caoTrang + duoi));
        if (!lai_) break;
    }
    dangXep_ = false;
}

bool VungTrang::viewportEvent(QEvent* e) {
    if (e->type() == QEvent::Resize) sapXep();
    return QScrollArea::viewportEvent(e);
}

bool VungTrang::eventFilter(QObject* o, QEvent* e) {
    if (o == noi_ && e->type() == QEvent::LayoutRequest) sapXep();
    return QScrollArea::eventFilter(o, e);
}

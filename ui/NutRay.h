#pragma once
// The sidebar's buttons: a page row (MucRay) and the account box (OTaiKhoan). Each selects its
// page and is marked while its page is shown.
#include "ui/NutCoBan.h"

#include <QWidget>

#include <functional>

class QPainter;

// What every sidebar button has: the kit's button (click and hover) with a chosen mark and the
// sidebar's rounded fill.
class NutRay : public NutCoBan {
    Q_OBJECT
public:
    bool chon() const { return chon_; }
    void datChon(bool chon);

protected:
    NutRay(QSize co, bool chon, std::function<void()> bam, QWidget* parent);
    // The rounded background: the chosen fill, else the hover fill, else nothing.
    void veNen(QPainter& p) const;

private:
    bool chon_;
};

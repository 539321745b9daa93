#pragma once
// The general page: appearance, language, desktop notifications, the two shortcuts, start at
// login and the About card. It owns no data: every control writes straight back to where the
// value lives (the hub's settings, the login item, the updater) and follows it from there.
#include "pages/BoiCanhTrang.h"

#include <QStringList>
#include <QWidget>

class CongTac;
class KyHieuVe;
class Nhan;
class NutGat;
class NutPhang;
class QVBoxLayout;
class TheCaiDat;

class TrangChung : public QWidget {
    Q_OBJECT
public:
    explicit TrangChung(BoiCanhTrang bc, QWidget* parent = nullptr);

    // Stored values, in segment order; a stored value outside a list shows segment 0.
    static const QStringList& giaTriGiaoDien();
    static const QStringList& giaTriNgonNgu();
    static int viTri(const QStringList& ds, const QString& giaTri);

    // The segment picks, as a click makes them.
    void chonGiaoDien(int i);
    void chonNgonNgu(int i);

    NutGat* gatGiaoDien() const { return gatGiaoDien_; }
    NutGat* gatNgonNgu() const { return gatNgonNgu_; }
    TheCaiDat* theThongBao() const { return theThongBao_; }
    NutPhang* nutThongBao() const { return nutThongBao_; }
    CongTac* congTuChay() const { return tuChay_; }
    Nhan* dongCapNhat() const { return capNhat_; }
    NutPhang* nutKiem() const { return nutKiem_; }
    NutPhang* nutVelmora() const { return nutVelmora_; }

private:
    // The cards with controls of their own, each built and added to the page's column.
    void taoTheGiaoDien(QVBoxLayout* goc);
    void taoTheNgonNgu(QVBoxLayout* goc);
    void taoTheThongBao(QVBoxLayout* goc);
    void taoTheGioiThieu(QVBoxLayout* goc);

    void capNhatThongBao();
    void capNhatTrangThai();

    BoiCanhTrang bc_;
    NutGat* gatGiaoDien_;
    NutGat* gatNgonNgu_;
    TheCaiDat* theThongBao_;
    NutPhang* nutThongBao_;
    CongTac* tuChay_;
    Nhan* capNhat_;
    NutPhang* nutKiem_;
    NutPhang* nutVelmora_;
};

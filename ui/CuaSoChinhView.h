#pragma once
// The main window's content: over the glass background, the top bar (logo, the current event,
// this computer's temperatures, the way to the general settings), a rule, and below it the
// sidebar beside the page area with the page the navigation model names. A change of the
// model's rebuild counter builds the whole content anew.
#include "core/SoDo.h"
#include "ui/DieuHuong.h"
#include "ui/MucRay.h"
#include "ui/OTaiKhoan.h"
#include "ui/ThanhTren.h"
#include "ui/VungTrang.h"

#include <QPointer>
#include <QWidget>

#include <functional>
#include <optional>

class Khay;


class CuaSoChinhView : public QWidget {
    Q_OBJECT
public:
    static constexpr int rongCot = 104;

    // Builds the view of a page; without a factory, or when it returns none, the page's title shows.
    using TaoTrang = std::function<QWidget*(Trang trang, QWidget* chua)>;

    // `khongCuon`: the page is laid out at its full height instead of scrolling (captures).
    CuaSoChinhView(Khay& khay, DieuHuong& dh, bool khongCuon, QWidget* parent = nullptr);

    void datTaoTrang(TaoTrang tao);
    // Under a compositor the background lets the desktop through a little.
    void datTrongSuot(bool bat);

    // The machine pill's second text: "CPU 46° · GPU 60°", "–" for a missing temperature.
    static QString chuNhiet(const std::optional<SoDo>& soDo);
    // The machine pill's name: the computer's name without any "Mac ".
    static QString tenMayNgan(QString tenMay);
    // The title shown for a page until the pages are built.
    static QString tenTrang(Trang t);

    QWidget* trangHien() const { return trang_; }
    QList<MucRay*> hang() const { return hang_; }
    OTaiKhoan* oTaiKhoan() const { return oTaiKhoan_; }
    ThanhTren* thanhTren() const { return thanhTren_; }
    VungTrang* vungTrang() const { return vungTrang_; }

signals:
    void dongCuaSo();
    void thuNho();
    void phongTo();

protected:
    void resizeEvent(QResizeEvent* e) override;
    void showEvent(QShowEvent* e) override;
    void mousePressEvent(QMouseEvent* e) override;

private:
    // Hides a widget and deletes it once the event being handled has returned.
    static void bo(QWidget* w);
    void dung();
    // The sidebar: a row for each page, the account box at its foot.
    QWidget* dungCot();
    void doiTrang();
    void capNhat();
    // A change the hub or the account reports: shown now, or when the window shows again.
    void doi();

    Khay& khay_;
    DieuHuong& dh_;
    bool khongCuon_;
    bool trongSuot_ = false;
    TaoTrang taoTrang_;
    QPointer<QWidget> nen_;
    QPointer<QWidget> noiDung_;
    QPointer<ThanhTren> thanhTren_;
    QList<MucRay*> hang_;
    QPointer<OTaiKhoan> oTaiKhoan_;
    QPointer<VungTrang> vungTrang_;
    QPointer<QWidget> trang_;
    std::optional<Trang> trangDaDung_;
    // A change came while the window was hidden.
    bool cu_ = false;
};

#pragma once
// Which page the main window shows, and the rebuild counter that makes the whole window content
// be built anew (after a language change every text is chosen again).
#include <QObject>

#include <array>

enum class Trang { tongQuan, doMay, dich, bang, taiKhoan, chung };

inline constexpr std::array<Trang, 6> tatCaTrang{Trang::tongQuan, Trang::doMay,    Trang::dich,
                                                 Trang::bang,     Trang::taiKhoan, Trang::chung};

class DieuHuong : public QObject {
    Q_OBJECT
public:
    explicit DieuHuong(QObject* parent = nullptr) : QObject(parent) {}

    Trang trang() const { return trang_; }
    qint64 lan() const { return lan_; }

    // Every assignment is announced, also of the value already held: the views are evaluated
    // again, but only a different page replaces the page shown.
    void datTrang(Trang t);
    void datLan(qint64 lan);
    void tangLan() { datLan(lan_ + 1); }

signals:
    void trangDoi();
    void lanDoi();

private:
    Trang trang_ = Trang::tongQuan;
    qint64 lan_ = 0;
};

#pragma once
// "Sign in to Velmora", shared by the overview and the stats page: a click shows the account
// page at once (it follows the pairing), then starts the sign-in without waiting for it. A
// second click while a pairing wait runs starts another sign-in.
#include <QPointer>
#include <QCoro/QCoroTask>

#include "ui/NutPhang.h"

class DieuHuong;
class TaiKhoan;

class NutDangNhap : public NutPhang {
    Q_OBJECT
public:
    NutDangNhap(DieuHuong* dh, TaiKhoan* taiKhoan, QWidget* parent = nullptr);

    // What a click does; safe while the click's page is being replaced.
    static void dangNhap(DieuHuong* dh, TaiKhoan* taiKhoan);
    // One sign-in through the account model, which reports the outcome; never throws, so a
    // caller's busy state always ends with it.
    static QCoro::Task<void> chay(QPointer<TaiKhoan> taiKhoan);

private:
    QPointer<DieuHuong> dh_;
    QPointer<TaiKhoan> taiKhoan_;
};

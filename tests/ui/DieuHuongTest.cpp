/*
 * Checks that the page holder starts on the overview page with a rebuild count of 0, signals a
 * page assignment even when the value stays the same, and keeps the page when the count goes up.
 */
#include "ui/DieuHuong.h"

#include <QSignalSpy>
#include <gtest/gtest.h>

TEST(DieuHuong, StartsOnTheOverviewAndAnnouncesEveryAssignment) {
    DieuHuong dh;
    EXPECT_EQ(dh.trang(), Trang::tongQuan);
    EXPECT_EQ(dh.lan(), 0);
    EXPECT_EQ(tatCaTrang.front(), Trang::tongQuan);
    EXPECT_EQ(tatCaTrang.back(), Trang::chung);

    QSignalSpy trang(&dh, &DieuHuong::trangDoi);
    QSignalSpy lan(&dh, &DieuHuong::lanDoi);
    dh.datTrang(Trang::taiKhoan);
    dh.datTrang(Trang::taiKhoan);  // the same page: announced, nothing else changes
    EXPECT_EQ(trang.count(), 2);
    EXPECT_EQ(dh.trang(), Trang::taiKhoan);
    dh.tangLan();
    EXPECT_EQ(dh.lan(), 1);
    EXPECT_EQ(lan.count(), 1);
    EXPECT_EQ(dh.trang(), Trang::taiKhoan);  // a rebuild keeps the page
}

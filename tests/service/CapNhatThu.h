#pragma once
// Shared by the updater's tests: English texts, the fake service in use, an installed copy in a
// folder of the test's own, and the updater's surroundings made of stand-ins.
#include "service/CapNhat.h"

#include "core/NgonNgu.h"
#include "support/FakeArchiveUnpacker.h"
#include "support/FakeCodeSignature.h"
#include "support/FakeVelmora.h"
#include "support/GoiCapNhat.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <memory>

class CapNhatThu : public ::testing::Test {
protected:
    void SetUp() override {
        NgonNgu::datCaiDat(QStringLiteral("en"));
        fake.useAsService();
        chuongTrinh = tam.filePath(QStringLiteral("Quorvel.app/quorvel"));
        testsupport::ghiTep(chuongTrinh, "#!/bin/sh\n", true);
    }
    void TearDown() override { NgonNgu::datCaiDat(QStringLiteral("auto")); }

    // The installed copy, the stand-ins and a work folder; `thoat` counts the updater's exits.
    CapNhat::MoiTruong moiTruong() {
        CapNhat::MoiTruong mt;
        mt.chuongTrinh = chuongTrinh;
        mt.thoat = [this] { ++thoat; };
        mt.chuKy = chuKy;
        mt.giaiNen = giaiNen;
        mt.thuMuc = tam.filePath(QStringLiteral("work"));
        return mt;
    }

    QTemporaryDir tam;
    testsupport::FakeVelmora fake;
    QString chuongTrinh;
    std::shared_ptr<FakeCodeSignature> chuKy = std::make_shared<FakeCodeSignature>(true);
    std::shared_ptr<FakeArchiveUnpacker> giaiNen = std::make_shared<FakeArchiveUnpacker>();
    int thoat = 0;
};

#pragma once
// A hub built on doubles: scripted readings (with a gate that can hold a tick open), scripted
// applications, players, counters and windows, and the fake service.
#include "app/CongBang.h"
#include "app/CongDich.h"
#include "app/CongVessa.h"
#include "app/Khay.h"
#include "core/CaiDat.h"
#include "core/Luat.h"
#include "dashboard/model/CongManHinh.h"
#include "service/BiMat.h"
#include "service/CapNhat.h"
#include "service/MayChu.h"
#include "service/TaiKhoan.h"
#include "support/CongCho.h"
#include "support/FakeArchiveUnpacker.h"
#include "support/FakeCodeSignature.h"
#include "support/FakeNetworkCounters.h"
#include "support/FakeHardwareReport.h"
#include "support/FakeLoginItem.h"
#include "support/FakeMachineIdentity.h"
#include "support/FakeMusicPlayers.h"
#include "support/FakeNetworkAddresses.h"
#include "support/FakeNotifications.h"
#include "support/FakeRunningApps.h"
#include "support/FakeSecretStore.h"
#include "support/FakeSettingsPanels.h"
#include "support/FakeUrlOpener.h"
#include "support/FakeVelmora.h"
#include "support/SyncWait.h"

#include <QDir>
#include <QFile>
#include <QPair>
#include <QPointer>
#include <QTimer>
#include <QUrl>
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <functional>
#include <memory>

namespace khaythu {

// The readings the sampler gives: call n (from 1) is the reading of tick 2n.
struct KichBanDo {
    std::function<SoDo(int lan)> tao = [](int) { return docMau(); };
    std::atomic<int> lan{0};
    // While shut, the sampler waits on its worker, which holds the tick open.
    CongCho cong;

    static SoDo docMau() {
        SoDo d;
        d.cpuTen = QStringLiteral("Ryzen 7 7800X3D");
        d.gpuTen = QStringLiteral("Radeon RX 7800 XT");
        d.cpuDo = 55.5;
        d.cpuTai = 12.0;
        d.gpuDo = 48.0;
        d.gpuTai = 7;
        d.ram = 9.5;
        d.ramTong = 32.0;
        d.luc = QStringLiteral("2026-12-16T10:00:00Z");
        return d;
    }
};

struct DichGia : CongDich {
    bool bat_ = true;
    QString dichSang_;
    int kiemQuyenLan = 0;
    int xinQuyenLan = 0;
    std::function<void()> luu;
    std::function<bool()> dangChoiGame;
    QList<QPair<QPointer<QObject>, std::function<void()>>> nguoiNghe;
    bool bat() const override { return bat_; }
    void datBat(bool b) override {
        bat_ = b;
        baoDoi();
        if (luu) luu();
    }
    QString dichSang() const override { return dichSang_; }
    void datDichSang(const QString& ma) override {
        dichSang_ = ma;
        baoDoi();
        if (luu) luu();
    }
    // The choice as stored; the direction rule is the real controller's.
    QString dichSangThuc() const override { return dichSang_; }
    bool coQuyen() const override { return true; }
    QCoro::Task<std::optional<KetQua>> dich(QString) override { co_return std::nullopt; }
    void datLuu(std::function<void()> f) override { luu = std::move(f); }
    void datDangChoiGame(std::function<bool()> f) override { dangChoiGame = std::move(f); }
    void kiemQuyen() override { ++kiemQuyenLan; }
    void xinQuyen() override { ++xinQuyenLan; }
    void theoDoi(QObject* ai, std::function<void()> khiDoi) override { nguoiNghe.append({ai, std::move(khiDoi)}); }
    void baoDoi() {
        for (const auto& [ai, khiDoi] : nguoiNghe)
            if (ai) khiDoi();
    }
};

struct BangGia : CongBang {
    QList<ManHinh> daHien;
    int anLan = 0;
    void hienTren(const ManHinh& m) override { daHien.append(m); }
    void an() override { ++anLan; }
};

struct VessaGia : CongVessa {
    bool hien = false;
    int moLan = 0;
    int dongLan = 0;
    bool dangHien() const override { return hien; }
    void mo() override {
        ++moLan;
        hien = true;
    }
    void dong() override {
        ++dongLan;
        hien = false;
    }
};

struct ManHinhGia : CongManHinh {
    QList<ManHinh> ds;
    QList<ManHinh> danhSach() const override { return ds; }
};

inline QString fileToken() {
    return Luat::thuMucTevrik() + QStringLiteral("/token.txt");
}

inline void ghiToken(const QString& token) {
    QDir().mkpath(Luat::thuMucTevrik());
    QFile f(fileToken());
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write(token.toUtf8());
}

inline const QString tokenMau = QStringLiteral("tok_0123456789abcdefghijkl");

class KhayThu : public ::testing::Test {
protected:
    using Reply = testsupport::FakeVelmora::Reply;

    testsupport::FakeVelmora fake;
    std::shared_ptr<KichBanDo> kichBan = std::make_shared<KichBanDo>();
    std::shared_ptr<FakeRunningApps> ungDung = std::make_shared<FakeRunningApps>();
    std::shared_ptr<FakeMusicPlayers> nhac = std::make_shared<FakeMusicPlayers>();
    std::shared_ptr<FakeNetworkCounters> mang = std::make_shared<FakeNetworkCounters>();
    std::shared_ptr<FakeLoginItem> tuChay = std::make_shared<FakeLoginItem>();
    std::shared_ptr<FakeHardwareReport> phanCung = std::make_shared<FakeHardwareReport>();
    std::shared_ptr<ManHinhGia> manHinh = std::make_shared<ManHinhGia>();
    // What the hub opens instead of a browser.
    std::shared_ptr<testsupport::FakeUrlOpener> moDiaChi = std::make_shared<testsupport::FakeUrlOpener>();
    // The desktop's settings panels, none of them ever started.
    std::shared_ptr<testsupport::FakeSettingsPanels> caiDatHeThong =
        std::make_shared<testsupport::FakeSettingsPanels>();
    // The desktop's notification service of the hub built last.
    testsupport::FakeNotifications* thongBao = nullptr;
    DichGia* dich = nullptr;
    BangGia* bang = nullptr;
    VessaGia* vessa = nullptr;
    std::chrono::steady_clock::time_point dongHo{std::chrono::hours(1)};
    quint16 congWeb = 0;
    int nhipMs = 3600 * 1000;
    // The fake service answers at once, so a tick waits for its whole service step, as the
    // schedule tests expect even on a loaded machine; the short wait has tests of its own.
    int choMangMs = 30000;
    std::unique_ptr<Khay> khay;

    void SetUp() override {
        QFile::remove(CaiDat::file());
        QFile::remove(fileToken());
        fake.useAsService();
        fake.reply("POST", QStringLiteral("/api/thiet-bi/pc-do"), Reply::json(200, QJsonObject{}));
    }

    void TearDown() override {
        kichBan->cong.mo();
        nhac->gate.mo();
        ungDung->gate.mo();
        khay.reset();
        QFile::remove(CaiDat::file());
        QFile::remove(fileToken());
    }

    Khay::PhuThuoc phuThuoc() {
        Khay::PhuThuoc pt;
        pt.mayChu = [] {
            auto biMat = std::make_shared<BiMat>(std::make_shared<FakeSecretStore>(), BiMat::fileMacDinh());
            return std::make_unique<MayChu>(std::make_shared<FakeMachineIdentity>(),
                                            std::make_shared<FakeNetworkAddresses>(), std::move(biMat));
        };
        pt.capNhat = [] {
            CapNhat::MoiTruong mt;
            mt.chuKy = std::make_shared<FakeCodeSignature>(false);
            mt.giaiNen = std::make_shared<FakeArchiveUnpacker>();
            return std::make_unique<CapNhat>(std::move(mt));
        };
        pt.camBien = [k = kichBan] {
            return Khay::MayDo{[k] {
                                   const int lan = ++k->lan;
                                   k->cong.qua();
                                   return k->tao(lan);
                               },
                               true};
        };
        pt.ungDung = ungDung;
        pt.nhac = nhac;
        pt.demMang = mang;
        pt.tuChay = tuChay;
        pt.phanCung = phanCung;
        pt.manHinh = manHinh;
        pt.moDiaChi = moDiaChi;
        pt.caiDatHeThong = caiDatHeThong;
        pt.thongBao = [this] {
            auto t = std::make_unique<testsupport::FakeNotifications>();
            thongBao = t.get();
            return t;
        };
        pt.congWeb = congWeb;
        pt.nhipMs = nhipMs;
        pt.choMangMs = choMangMs;
        pt.dich = [this](bool bat, const QString& dichSang) {
            auto d = std::make_unique<DichGia>();
            d->bat_ = bat;
            d->dichSang_ = dichSang;
            dich = d.get();
            return d;
        };
        pt.cuaSoBang = [this](Khay&) {
            auto b = std::make_unique<BangGia>();
            bang = b.get();
            return b;
        };
        pt.vessa = [this](TaiKhoan&, std::function<std::optional<QJsonObject>()>, std::function<void()>) {
            auto v = std::make_unique<VessaGia>();
            vessa = v.get();
            return v;
        };
        pt.dongHo = [this] { return dongHo; };
        return pt;
    }

    // Builds the hub and lets its start-up run: the inventory read, the look for the older agent
    // (by its two names) and tick 1.
    void tao() { taoTu(phuThuoc()); }

    // The same from dependencies a test has changed.
    void taoTu(Khay::PhuThuoc pt) {
        const int timTruoc = ungDung->lookups;
        khay = std::make_unique<Khay>(std::move(pt));
        ASSERT_TRUE(testsupport::spinUntil(
            [&] { return khay->giay() >= 1 && !khay->dangBan() && ungDung->lookups == timTruoc + 2; }));
    }

    // Runs ticks by hand until the counter reaches `giay`.
    void chayDen(qint64 giay) {
        while (khay->giay() < giay) testsupport::syncWait(khay->nhip());
    }

    // The hub's tick timer: its repeating timer at the tick interval.
    QTimer* nhipTimer() const {
        for (QTimer* t : khay->findChildren<QTimer*>())
            if (!t->isSingleShot() && t->interval() == nhipMs) return t;
        return nullptr;
    }

    int soBao() const { return int(fake.requests("POST", QStringLiteral("/api/thiet-bi/pc-do")).size()); }
};

}  // namespace khaythu

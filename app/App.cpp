/*
 * Turns the command line into a running program. A capture or self-test argument ends it with
 * status 2 before a QApplication exists; otherwise main settles the display backend, creates the
 * QApplication and hands the hub a bundle of Linux services. Some entries of the bundle are
 * factories that run when the hub calls them, the others are objects already built when the bundle
 * is returned. The bundle is filled after the QApplication exists because it asks Qt for the
 * platform name.
 */
#include "app/App.h"

#include "app/ManHinhQt.h"
#include "assistant/CuaSoVessa.h"
#include "measure/CamBien.h"
#include "platform/linux/DemMangLinux.h"
#include "platform/linux/DesktopUrlOpener.h"
#include "platform/linux/Ed25519CodeSignature.h"
#include "platform/linux/FreedesktopNotifications.h"
#include "platform/linux/HwmonSmc.h"
#include "platform/linux/LibarchiveUnpacker.h"
#include "platform/linux/LinuxGpuStats.h"
#include "platform/linux/LibsecretStore.h"
#include "platform/linux/LinuxHostStats.h"
#include "platform/linux/LinuxMachineIdentity.h"
#include "platform/linux/LinuxNetworkAddresses.h"
#include "platform/linux/LinuxRunningApps.h"
#include "platform/linux/MprisPlayers.h"
#include "platform/linux/SysHardwareReport.h"
#include "platform/linux/XdgLoginItem.h"
#include "service/BiMat.h"
#include "service/CapNhat.h"
#include "service/MayChu.h"

#include <QApplication>
#include <QGuiApplication>
#include <QTextStream>

namespace App {

bool laCheDoChup(const QStringList& thamSo) {
    if (thamSo.size() < 2) return false;
    const QString& cheDo = thamSo.at(1);
    // The first option matches as a prefix, so "--chupX" selects the mode too; the other two must
    // match whole, so "--dichX" starts the program normally.
    return cheDo.startsWith(QStringLiteral("--chup")) || cheDo == QStringLiteral("--dich") ||
           cheDo == QStringLiteral("--xin-ma-thu");
}

Khay::PhuThuoc phuThuocMacDinh() {
    Khay::PhuThuoc pt;
    pt.mayChu = [] {
        auto biMat = std::make_shared<BiMat>(std::make_shared<LibsecretStore>(), BiMat::fileMacDinh());
        return std::make_unique<MayChu>(std::make_shared<LinuxMachineIdentity>(),
                                        std::make_shared<LinuxNetworkAddresses>(), std::move(biMat));
    };
    pt.thongBao = [] { return std::make_unique<FreedesktopNotifications>(); };
    pt.capNhat = [] {
        CapNhat::MoiTruong mt;
        mt.chuKy = std::make_shared<Ed25519CodeSignature>(QByteArray::fromHex(QByteArrayLiteral(QUORVEL_UPDATE_PUBKEY)));
        mt.giaiNen = std::make_shared<LibarchiveUnpacker>();
        return std::make_unique<CapNhat>(std::move(mt));
    };
    pt.camBien = [] {
        // The sampler is shared with the returned reading function, which keeps it alive after
        // this factory ends; the hub copies that function to a worker for each reading.
        auto camBien = std::make_shared<CamBien>(HwmonSmc::mo(), std::make_unique<LinuxHostStats>(),
                                                 std::make_unique<LinuxGpuStats>());
        return Khay::MayDo{[camBien] { return camBien->doc(); }, camBien->coSmc()};
    };
    pt.ungDung = std::make_shared<LinuxRunningApps>();
    pt.nhac = std::make_shared<MprisPlayers>();
    pt.demMang = std::make_shared<DemMangLinux>();
    pt.tuChay = std::make_shared<XdgLoginItem>();
    pt.phanCung = std::make_shared<SysHardwareReport>();
    pt.manHinh = std::make_shared<ManHinhQt>();
    pt.moDiaChi = std::make_shared<DesktopUrlOpener>();
    CuaSoVessa::TuyChon vessa;
    // Wayland always composites; on X11 the corners stay cut from the window itself.
    vessa.trongSuot = QGuiApplication::platformName() == QStringLiteral("wayland");
    pt.vessa = CuaSoVessa::nhaMay(std::move(vessa));
    return pt;
}

int main(int argc, char** argv) {
    QStringList thamSo;
    for (int i = 0; i < argc; ++i) thamSo.append(QString::fromLocal8Bit(argv[i]));
    if (laCheDoChup(thamSo)) {
        QTextStream(stderr) << "Quorvel: " << thamSo.at(1) << ": the capture and self-test modes are not in this build yet"
                            << Qt::endl;
        return 2;
    }

    // Without a display the program still measures and serves; it just shows no window.
    if (qEnvironmentVariableIsEmpty("DISPLAY") && qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY") &&
        qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");

    // The platform plugin is chosen here, so the offscreen setting above must already be in the
    // environment.
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Quorvel"));
    // Closing the last window would otherwise end the event loop, and the measuring and serving
    // with it.
    QApplication::setQuitOnLastWindowClosed(false);

    // Declared after app, so it is destroyed first, while Qt is still up.
    Khay khay(phuThuocMacDinh());
    khay.khoiPhucBang();
    return QApplication::exec();
}

}  // namespace App

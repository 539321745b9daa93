#pragma once
// The capture and self-test run: started with a capture or self-test argument, the program
// builds the hub as a normal launch does (no tray icon, menu or main window), does one job and
// quits. The jobs: the pairing self-test ("--xin-ma-thu"), the translation self-test ("--dich"),
// and the dashboard, assistant panel and page captures to PNG ("--chup-bang", "--chup-vessa",
// any other "--chup..."). Console texts are Vietnamese only. A run that fails exits non-zero.
#include "app/Khay.h"
#include "ui/CheDoMau.h"
#include "ui/DieuHuong.h"

#include <QObject>
#include <QStringList>
#include <QCoro/QCoroTask>

#include <chrono>
#include <functional>
#include <memory>

class BiMat;
class MayChu;
class QImage;
class QTextStream;
class QWidget;

class ChupDelegate : public QObject {
    Q_OBJECT
public:
    // What the run is built from; the entry point hands in this system's implementations.
    struct MoiTruong {
        // The hub's dependencies exactly as a normal launch builds them, its panels drawn in
        // the run's scheme `cheDo`; made only once the arguments ask for a job.
        std::function<Khay::PhuThuoc(CheDoMau& cheDo)> phuThuoc;
        // The device secret and a fresh service client on it, for the pairing self-test.
        std::function<std::shared_ptr<BiMat>()> biMat;
        std::function<std::unique_ptr<MayChu>(std::shared_ptr<BiMat>)> mayChu;
    };

    // How long a page capture lets the hub run before it draws.
    static constexpr std::chrono::seconds choTrang{4};

    // Exit statuses.
    static constexpr int xong = 0;
    static constexpr int loi = 1;

    // `args`: the mode, the output path, then the options (without the program path).
    ChupDelegate(QStringList args, MoiTruong moiTruong, QObject* parent = nullptr);
    ~ChupDelegate() override;

    // Starts the run once the event loop turns; the application exits with the run's status.
    void khoiDong();
    // The whole run; the exit status.
    QCoro::Task<int> chay();

private:
    QCoro::Task<void> chayRoiThoat();
    QCoro::Task<int> xinMaThu();
    QCoro::Task<int> dichThu(QStringList tuyChon);
    int chupBang(const QStringList& tuyChon);
    int chupVessa();
    QCoro::Task<int> chupTrang(QStringList tuyChon);
    // Frames the widget to the size with the run's scheme and the capture flag, draws it and
    // writes the PNG.
    int chupWidget(QWidget& w, const QSizeF& diem);
    int ghiAnh(const QImage& anh, const QSizeF& diem);
    // Writes a self-test report whole; false when it could not be written.
    bool ghiBaoCao(const QString& baoCao);
    void in(const QString& dong);

    QStringList args_;
    MoiTruong mt_;
    QString duongRa_;
    std::unique_ptr<QTextStream> ra_;
    std::unique_ptr<CheDoMau> cheDo_;
    std::unique_ptr<Khay> khay_;
    DieuHuong dh_;
};

// The updater's download as the main thread feels it: a local host streams a 256 MiB archive
// without a length, at full speed and at 10 MB/s, and the updater fetches it (its digest is
// right; the unpacker then refuses it). While it runs a 10 ms timer on the main thread notes
// how late it fires; the process's private memory (RssAnon) is read at every tenth firing.
// BM_Nen runs the timer alone, for the lateness the machine adds by itself.
// Counters: tre_max_ms (the longest main-thread block), khoi_50ms (blocks over 50 ms),
// cpu_chinh_ms (main-thread CPU time), rieng_MB (highest private memory above the start),
// con_MB (private memory above the start once the run is over), giay (the whole run).
// BM_GiaiNenLink unpacks archives of links, each judged before it is made: 3000 plain links (0),
// 3000 links each rerouted by a later one (1), 400 links through one link whose way 38 later
// links reroute (2). Counter: dinh_MB (the process's resident peak, VmHWM, above its resident size
// before the run; run one case a process to see each one's own peak).
// BM_LinkDichDai and BM_LinkDoiDuong unpack archives shaped to cost the link judge, up to the
// download cap's scale: links to long targets, and long targets that later links reroute.
// Counters: dinh_MB (the resident peak above the resident size before, which starts again
// there), zip_MB (the archive's size); the label says whether the archive was taken.
// BM_GiaiNenThuMuc, BM_GiaiNenKhaiBao and BM_GiaiNenNhieuMuc unpack archives of deep folders, of
// sizes only declared and of many entries, then list the tree as the signature check does and
// remove it; each says what it measures above it.
#include "service/CapNhat.h"

#include "BoNho.h"
#include "ChayBench.h"
#include "TreChinh.h"

#include "support/FakeArchiveUnpacker.h"
#include "support/FakeCodeSignature.h"
#include "support/FakeVelmora.h"
#include "support/GoiCapNhat.h"
#include "support/NguonNhanh.h"

#include "platform/FileTree.h"
#include "platform/linux/Ed25519CodeSignature.h"
#include "platform/linux/LibarchiveUnpacker.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QFileInfo>
#include <QJsonObject>
#include <QTemporaryDir>
#include <QTimer>

#include <benchmark/benchmark.h>

#include <archive.h>
#include <archive_entry.h>
#include <malloc.h>
#include <sys/stat.h>
#include <time.h>

#include <algorithm>
#include <functional>
#include <optional>

namespace {

double cpuLuongMs() {
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return double(t.tv_sec) * 1e3 + double(t.tv_nsec) / 1e6;
}

QCoro::Task<void> kiemMotLan(CapNhat* cn, QEventLoop* vong) {
    co_await cn->kiem(true);
    vong->quit();
}

void BM_TaiCapNhat(benchmark::State& state) {
    const qint64 tocDo = state.range(0);
    const qint64 tong = qint64(256) << 20;
    testsupport::NguonNhanh nguon(tong, false, tocDo);
    testsupport::FakeVelmora dichVu;
    dichVu.useAsService();
    dichVu.reply("GET", QStringLiteral("/api/quorvel-mac"),
                 testsupport::FakeVelmora::Reply::json(200, QJsonObject{{"phienBan", "9.0.0"},
                                                                        {"url", nguon.url() + QStringLiteral("/q.zip")},
                                                                        {"sha256", nguon.sha256()}}));
    QTemporaryDir tam;
    const QString chuongTrinh = tam.filePath(QStringLiteral("Quorvel.app/quorvel"));
    QDir().mkpath(tam.filePath(QStringLiteral("Quorvel.app")));
    QFile tep(chuongTrinh);
    tep.open(QIODevice::WriteOnly);
    tep.close();

    for (auto _ : state) {
        CapNhat::MoiTruong mt;
        mt.chuongTrinh = chuongTrinh;
        mt.thoat = [] {};
        mt.chuKy = std::make_shared<FakeCodeSignature>(true);
        mt.giaiNen = std::make_shared<FakeArchiveUnpacker>();
        mt.thuMuc = tam.filePath(QStringLiteral("work"));
        CapNhat cn(mt);

        const qint64 rieng0 = truongKb("RssAnon:");
        qint64 riengMax = rieng0;
        TreChinh tre([&](int soNhip) {
            if (soNhip % 10 == 0) riengMax = std::max(riengMax, truongKb("RssAnon:"));
        });
        const double cpu0 = cpuLuongMs();
        QElapsedTimer dong;
        dong.start();
        tre.batDau();
        // The main thread sleeps in its event loop between events, as the program's does.
        QEventLoop vong;
        kiemMotLan(&cn, &vong);
        vong.exec();
        tre.dung();
        state.counters["giay"] = double(dong.elapsed()) / 1e3;
        state.counters["cpu_chinh_ms"] = cpuLuongMs() - cpu0;
        state.counters["tre_max_ms"] = tre.treMaxMs();
        state.counters["khoi_50ms"] = tre.khoi50ms();
        state.counters["rieng_MB"] = double(riengMax - rieng0) / 1024.0;
        state.counters["con_MB"] = double(truongKb("RssAnon:") - rieng0) / 1024.0;
        state.counters["tai_MB"] = double(nguon.daGui()) / double(1 << 20);
        state.SetLabel(cn.trangThai().toStdString());
    }
}
// The same timer on an idle main thread for 5 s: what the machine's own scheduling adds.
void BM_Nen(benchmark::State& state) {
    for (auto _ : state) {
        TreChinh tre;
        QEventLoop vong;
        QTimer::singleShot(5000, &vong, &QEventLoop::quit);
        tre.batDau();
        vong.exec();
        state.counters["tre_max_ms"] = tre.treMaxMs();
        state.counters["khoi_50ms"] = tre.khoi50ms();
    }
}
QList<testsupport::MucZip> cacLink(int loai) {
    using testsupport::MucZip;
    QList<MucZip> muc{{"Q.app/", MucZip::Loai::ThuMuc, {}}, {"Q.app/f", MucZip::Loai::Tep, "x"}};
    const auto link = [&muc](const QByteArray& ten, const QByteArray& dich) {
        muc << MucZip{"Q.app/" + ten, MucZip::Loai::Link, dich, 0777};
    };
    if (loai == 0) {
        for (int i = 0; i < 3000; ++i) link("l" + QByteArray::number(i), "f");
    } else if (loai == 1) {
        for (int i = 0; i < 3000; ++i) link("l" + QByteArray::number(i), "p" + QByteArray::number(i) + "/../f");
        for (int i = 0; i < 3000; ++i) link("p" + QByteArray::number(i), ".");
    } else {
        // The ways of the b links then follow 40 links, as many as the system does.
        QByteArray duong;
        for (int i = 0; i < 38; ++i) duong += "p" + QByteArray::number(i) + "/../";
        link("A", duong + ".");
        for (int i = 0; i < 400; ++i) link("b" + QByteArray::number(i), "A/f");
        for (int i = 0; i < 38; ++i) link("p" + QByteArray::number(i), ".");
    }
    return muc;
}

void BM_GiaiNenLink(benchmark::State& state) {
    QTemporaryDir tam;
    const QString zip = tam.filePath(QStringLiteral("z.zip"));
    testsupport::ghiTep(zip, testsupport::taoZip({}, cacLink(int(state.range(0)))));
    int lan = 0;
    for (auto _ : state) {
        const QString dich = tam.filePath(QStringLiteral("ra%1").arg(lan++));
        QDir().mkpath(dich);
        const qint64 truoc = truongKb("VmRSS:");
        QString loi;
        if (!LibarchiveUnpacker().unpack(zip, dich, CapNhat::toiDaBung, &loi)) state.SkipWithError(qPrintable(loi));
        state.counters["dinh_MB"] = double(truongKb("VmHWM:") - truoc) / 1024.0;
    }
}
BENCHMARK(BM_GiaiNenLink)->Arg(0)->Arg(1)->Arg(2)->Iterations(1)->Unit(benchmark::kMillisecond)->UseRealTime();

// Unpacks the archive at `zip` once into a fresh folder, noting the process's resident peak above
// its resident size before (dinh_MB), the archive's size (zip_MB) and, as the label, why it was
// refused, or "taken".
void giaiNenMotLan(benchmark::State& state, const QTemporaryDir& tam, const QString& zip) {
    int lan = 0;
    for (auto _ : state) {
        const QString dich = tam.filePath(QStringLiteral("ra%1").arg(lan++));
        QDir().mkpath(dich);
        // What building the archive freed goes back to the system first, so that the peak is the
        // unpacking's own.
        malloc_trim(0);
        datLaiDinh();
        const qint64 truoc = truongKb("VmRSS:");
        QString loi;
        const bool duoc = LibarchiveUnpacker().unpack(zip, dich, CapNhat::toiDaBung, &loi);
        state.counters["dinh_MB"] = double(truongKb("VmHWM:") - truoc) / 1024.0;
        state.SetLabel(duoc ? "taken" : loi.left(60).toStdString());
    }
    state.counters["zip_MB"] = double(QFileInfo(zip).size()) / double(1 << 20);
}

// Links to long targets, each starting in a folder of its own: `Q.app/k<i>` to `u<i>/` followed
// by `a/` up to 4,095 bytes, range(0) of them (60,000 fill the download cap).
void BM_LinkDichDai(benchmark::State& state) {
    QTemporaryDir tam;
    const QString zip = tam.filePath(QStringLiteral("z.zip"));
    {
        QList<testsupport::MucZip> muc{{"Q.app/", testsupport::MucZip::Loai::ThuMuc, {}}};
        for (int i = 0; i < state.range(0); ++i) {
            const QByteArray dau = "u" + QByteArray::number(i) + '/';
            const QByteArray dich = dau + QByteArray("a/").repeated((4095 - dau.size()) / 2);
            muc << testsupport::MucZip{"Q.app/k" + QByteArray::number(i), testsupport::MucZip::Loai::Link, dich, 0777};
        }
        testsupport::ghiTep(zip, testsupport::taoZip({}, muc));
    }
    giaiNenMotLan(state, tam, zip);
}
BENCHMARK(BM_LinkDichDai)
    ->Arg(200)
    ->Arg(1000)
    ->Arg(3500)
    ->Arg(60000)
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

// Links whose ways later links reroute: range(0) links `L<i>`, then one link at each name their
// ways pass. range(1) 0: ways `aa/../ab/../` and so on (600 names) then `../f`, rerouted to a
// folder (each reroute adds a link every way follows); 1: ways `x400/../x399/../` down to `x1/../`
// then `f`, rerouted from `x1` up, each to a place of its own (the ways then follow two links,
// but each is walked again whole). 200 links of the first kind make the archive; 1,200
// and 1,650 are about the most the judge keeps before any reroute; 60,000 fill the download cap.
void BM_LinkDoiDuong(benchmark::State& state) {
    QTemporaryDir tam;
    const QString zip = tam.filePath(QStringLiteral("z.zip"));
    {
        using testsupport::MucZip;
        const bool xa = state.range(1) == 1;
        const auto ten = [xa](int i) {
            return xa ? "x" + QByteArray::number(i + 1) : QByteArray(1, char('a' + i / 26)) + char('a' + i % 26);
        };
        const int soTen = xa ? 400 : 600;
        QByteArray duong;
        for (int i = 0; i < soTen; ++i) duong += ten(xa ? soTen - 1 - i : i) + "/../";
        duong += xa ? "f" : "../f";
        QList<MucZip> muc{{"Q.app/", MucZip::Loai::ThuMuc, {}}, {"Q.app/d/", MucZip::Loai::ThuMuc, {}}};
        for (int i = 0; i < state.range(0); ++i)
            muc << MucZip{"Q.app/L" + QByteArray::number(i), MucZip::Loai::Link, duong, 0777};
        for (int i = 0; i < soTen; ++i)
            muc << MucZip{"Q.app/" + ten(i), MucZip::Loai::Link, xa ? "d" + QByteArray::number(i) + "/e" : "d", 0777};
        testsupport::ghiTep(zip, testsupport::taoZip({}, muc));
    }
    giaiNenMotLan(state, tam, zip);
}
BENCHMARK(BM_LinkDoiDuong)
    ->Args({200, 0})
    ->Args({1200, 0})
    ->Args({60000, 0})
    ->Args({200, 1})
    ->Args({1650, 1})
    ->Args({60000, 1})
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

// What an unpacked tree takes: the sizes its files claim, the disk its blocks use, its folders.
struct DaDung {
    qint64 kichThuoc = 0;
    qint64 dia = 0;
    qint64 thuMuc = 0;
};
DaDung daDung(const QString& thu) {
    DaDung d;
    FileTree::walk(thu, [&d](const FileTree::Entry& e) {
        struct stat st {};
        if (::fstatat(e.folder, e.name.constData(), &st, AT_SYMLINK_NOFOLLOW) != 0) return true;
        if (e.kind == FileTree::Entry::Kind::File) d.kichThuoc += st.st_size;
        if (e.kind == FileTree::Entry::Kind::Folder) ++d.thuMuc;
        d.dia += qint64(st.st_blocks) * 512;
        return true;
    });
    return d;
}

// Unpacks `zip` under the largest cap, lists the tree as the signature check does (when `lietKe`),
// then removes it. Counters: giai_nen_s, danh_sach_s, xoa_s (each step), dinh_MB (the process's
// resident peak above its size before), dia_MB and kich_thuoc_MB (the disk the tree takes and the
// sizes its files claim), thu_muc (folders made).
void giaiNenRoiKe(benchmark::State& state, const QString& zip, bool lietKe) {
    QTemporaryDir tam;
    int lan = 0;
    for (auto _ : state) {
        const QString dich = tam.filePath(QStringLiteral("ra%1").arg(lan++));
        QDir().mkpath(dich);
        datLaiDinh();
        const qint64 truoc = truongKb("VmRSS:");
        QElapsedTimer dong;
        dong.start();
        QString loi;
        const bool duoc = LibarchiveUnpacker().unpack(zip, dich, CapNhat::toiDaBung, &loi);
        state.counters["giai_nen_s"] = double(dong.restart()) / 1e3;
        const DaDung d = daDung(dich);
        if (lietKe) {
            dong.restart();
            Ed25519CodeSignature::manifest(dich);
            state.counters["danh_sach_s"] = double(dong.elapsed()) / 1e3;
        }
        state.counters["dinh_MB"] = double(truongKb("VmHWM:") - truoc) / 1024.0;
        state.counters["dia_MB"] = double(d.dia) / double(1 << 20);
        state.counters["kich_thuoc_MB"] = double(d.kichThuoc) / double(1 << 20);
        state.counters["thu_muc"] = double(d.thuMuc);
        dong.restart();
        FileTree::remove(dich);
        state.counters["xoa_s"] = double(dong.elapsed()) / 1e3;
        state.SetLabel(duoc ? "unpacked" : loi.left(70).toStdString());
    }
}

// Writes a zip archive entry by entry, as `muc` gives them until it gives none, without holding
// the archive or its entries.
void ghiZip(const QString& tep, const std::function<std::optional<testsupport::MucZip>()>& muc) {
    archive* a = archive_write_new();
    archive_write_set_format_zip(a);
    archive_write_open_filename(a, QFile::encodeName(tep).constData());
    while (const auto m = muc()) {
        archive_entry* e = archive_entry_new();
        archive_entry_set_pathname(e, m->ten.constData());
        archive_entry_set_filetype(e, AE_IFREG);
        archive_entry_set_perm(e, 0644);
        archive_entry_set_size(e, m->noiDung.size());
        archive_write_header(a, e);
        archive_write_data(a, m->noiDung.constData(), size_t(m->noiDung.size()));
        archive_entry_free(e);
    }
    archive_write_close(a);
    archive_write_free(a);
}

// Folders no entry names: 3 entries `e<i>/` + `a/` × 32,700 + `x` (0, 393 kB, without the list:
// the code before this change took 7.8 GB for it), one entry 16,000 deep (1), and entries 2,035
// deep until the archive reaches the download cap of 256 MiB (2).
void BM_GiaiNenThuMuc(benchmark::State& state) {
    QTemporaryDir tam;
    const QString zip = tam.filePath(QStringLiteral("z.zip"));
    const int loai = int(state.range(0));
    const int soMuc = loai == 0 ? 3 : loai == 1 ? 1 : 32'200;
    const int sau = loai == 0 ? 32'700 : loai == 1 ? 16'000 : 2'035;
    int i = 0;
    ghiZip(zip, [&]() -> std::optional<testsupport::MucZip> {
        if (i >= soMuc) return std::nullopt;
        return testsupport::MucZip{
            "Quorvel.app/e" + QByteArray::number(i++) + '/' + QByteArray("a/").repeated(sau) + 'x',
            testsupport::MucZip::Loai::Tep, "x"};
    });
    state.counters["luu_tru_MB"] = double(QFileInfo(zip).size()) / double(1 << 20);
    giaiNenRoiKe(state, zip, loai != 0);
}
BENCHMARK(BM_GiaiNenThuMuc)->Arg(0)->Arg(1)->Arg(2)->Iterations(1)->Unit(benchmark::kMillisecond)->UseRealTime();

// As many entries as the largest cap allows a block each (262,143 empty files, 0) and one more
// (1): both pass the count of entries and folders, and are refused from the archive's directory
// before libarchive holds it whole.
void BM_GiaiNenNhieuMuc(benchmark::State& state) {
    QTemporaryDir tam;
    const QString zip = tam.filePath(QStringLiteral("z.zip"));
    const int soMuc = int(CapNhat::toiDaBung / 4096) - 1 + int(state.range(0));
    int i = 0;
    ghiZip(zip, [&]() -> std::optional<testsupport::MucZip> {
        if (i >= soMuc) return std::nullopt;
        return testsupport::MucZip{"Quorvel.app/" + QByteArray::number(i++), testsupport::MucZip::Loai::Tep, {}};
    });
    state.counters["luu_tru_MB"] = double(QFileInfo(zip).size()) / double(1 << 20);
    giaiNenRoiKe(state, zip, false);
}
BENCHMARK(BM_GiaiNenNhieuMuc)->Arg(0)->Arg(1)->Iterations(1)->Unit(benchmark::kMillisecond)->UseRealTime();

// Writes a zip archive of one stored file of `that` zero bytes whose headers declare `khaiBao`.
void ghiZipMotTep(const QString& tep, qint64 that, quint64 khaiBao) {
    QFile f(tep);
    f.open(QIODevice::WriteOnly);
    testsupport::ghiZipTho(f, {{"Quorvel.app/f", {}, khaiBao, that}}, testsupport::TenZip::danhDauUtf8, true);
}

// Sizes only declared: 5 bytes declared as 1,000,005 (0), 5 bytes declared as 16 GiB in zip64
// fields (1), 256 MiB declared as 16 GiB more (2), and 256 MiB declared right (3, what a real
// release brings, at the download cap).
void BM_GiaiNenKhaiBao(benchmark::State& state) {
    QTemporaryDir tam;
    const QString zip = tam.filePath(QStringLiteral("z.zip"));
    const qint64 mib256 = qint64(256) << 20;
    switch (state.range(0)) {
    case 0: testsupport::ghiTep(zip, testsupport::taoZipTho({{"Quorvel.app/f", "hello", 1'000'005}})); break;
    case 1:
        testsupport::ghiTep(zip, testsupport::taoZipTho({{"Quorvel.app/f", "hello", quint64(1) << 34}},
                                                        testsupport::TenZip::danhDauUtf8, true));
        break;
    case 2: ghiZipMotTep(zip, mib256, quint64(mib256) + (quint64(1) << 34)); break;
    default: ghiZipMotTep(zip, mib256, quint64(mib256)); break;
    }
    state.counters["luu_tru_MB"] = double(QFileInfo(zip).size()) / double(1 << 20);
    giaiNenRoiKe(state, zip, true);
}
BENCHMARK(BM_GiaiNenKhaiBao)
    ->Arg(0)
    ->Arg(1)
    ->Arg(2)
    ->Arg(3)
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

BENCHMARK(BM_Nen)->Iterations(1)->Unit(benchmark::kMillisecond)->UseRealTime();

BENCHMARK(BM_TaiCapNhat)->Arg(0)->Arg(10'000'000)->Iterations(1)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

int main(int argc, char** argv) {
    return chayBench<QCoreApplication>(argc, argv);
}

// The updater's steps once a newer release is offered: the download, its digest, the unpacking,
// the new copy found in it, its signature, and the swap script that puts it in place.
#include "service/CapNhat.h"

#include "core/Chu.h"
#include "core/GoiMang.h"
#include "core/Luat.h"
#include "core/NgonNgu.h"
#include "platform/ArchiveUnpacker.h"
#include "platform/CodeSignature.h"
#include "platform/DetachedProcess.h"
#include "platform/FileTree.h"
#include "service/LoiMang.h"
#include "service/NhatKy.h"

#include <QCoreApplication>
#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QNetworkRequest>
#include <QPointer>
#include <QSaveFile>
#include <QtConcurrent/QtConcurrentRun>
#include <QCoro/QCoroFuture>
#include <QCoro/QCoroTimer>

#include <algorithm>
#include <chrono>
#include <exception>
#include <stdexcept>

namespace {

// Blocks of 1 MiB keep the memory for hashing the same whatever the archive's size.
constexpr qint64 khoiDoc = 1 << 20;

QString khongKhop() {
    return NgonNgu::chon(QStringLiteral("File tải về không khớp, bỏ qua bản này."),
                         QStringLiteral("The downloaded file didn't match, skipped."));
}
QString saiChuKy() {
    return NgonNgu::chon(QStringLiteral("Bản tải về không đúng chữ ký Brisnel, bỏ qua."),
                         QStringLiteral("The downloaded build isn't signed by Brisnel, skipped."));
}

// What a worker thread hands back: on success giaTri is the result, if there is one; on failure it
// is the error's description.
struct KetQuaViec {
    bool duoc = false;
    QString giaTri;
};

}  // namespace

// Static and free of shared state, so buocBam can run it on a worker thread.
QString CapNhat::sha256(const QString& duongDan) {
    QFile f(duongDan);
    if (!f.open(QIODevice::ReadOnly)) throw std::runtime_error(f.errorString().toStdString());
    QCryptographicHash h(QCryptographicHash::Sha256);
    QByteArray khoi(khoiDoc, Qt::Uninitialized);
    for (;;) {
        const qint64 n = f.read(khoi.data(), khoi.size());
        // A negative count is a read error and 0 is the end of the file. Taking the first for the
        // second would give the digest of a cut-off file.
        if (n < 0) throw std::runtime_error(f.errorString().toStdString());
        if (n == 0) break;
        // Only the n bytes just read count: a file of 2.5 MiB may end with a half-filled block,
        // whose rest still holds older data.
        h.addData(QByteArrayView(khoi.constData(), n));
    }
    return QString::fromLatin1(h.result().toHex());
}

// Inside single quotes the shell treats only the quote itself as special, so each one closes the
// word, adds an escaped quote and opens it again: a'b becomes 'a'\''b'. Empty text becomes '',
// still one word.
QString CapNhat::trichDan(const QString& s) {
    QString ra = s;
    ra.replace(QLatin1Char('\''), QLatin1String("'\\''"));
    return QLatin1Char('\'') + ra + QLatin1Char('\'');
}

QString CapNhat::kichBan(const KichBan& k) {
    const QString cu = trichDan(k.cu);
    const QString bundle = trichDan(k.bundle);
    // The & puts the program in the background so the script can go on, and it also ends the
    // command, which is why " exit 1" can follow without a semicolon.
    const QString moLai = trichDan(k.chuongTrinh) + QStringLiteral(" &");
    // kill -0 sends no signal and only tests whether the process exists; 60 rounds of 0.5 s make
    // the 30 s limit, after which the script goes on. The old copy's place is emptied first
    // because mv -T does not replace a folder that has contents. -T takes the target as the final
    // name; without it, an existing target folder would receive the copy inside itself.
    const QStringList dong{
        QStringLiteral("#!/bin/sh"),
        QStringLiteral("# Quorvel tự cập nhật ") + k.phienBan + QStringLiteral(": chờ app thoát, thay bundle, mở lại."),
        QStringLiteral("n=0; while kill -0 ") + QString::number(k.pid) +
            QStringLiteral(" 2>/dev/null && [ $n -lt 60 ]; do sleep 0.5; n=$((n+1)); done"),
        QStringLiteral("rm -rf ") + cu,
        // When the old copy cannot be moved aside it is still in place: start it again.
        QStringLiteral("mv -T ") + bundle + QLatin1Char(' ') + cu + QStringLiteral(" || { ") + moLai +
            QStringLiteral(" exit 1; }"),
        // When the new copy cannot take its place, whatever part of it arrived goes and the old
        // copy comes back and runs again.
        QStringLiteral("if mv -T ") + trichDan(k.moi) + QLatin1Char(' ') + bundle + QStringLiteral("; then rm -rf ") +
            cu + QStringLiteral("; else rm -rf ") + bundle + QStringLiteral("; mv -T ") + cu + QLatin1Char(' ') +
            bundle + QStringLiteral("; ") + moLai + QStringLiteral(" exit 1; fi"),
        moLai,
        QStringLiteral("rm -f ") + trichDan(k.luuTru) + QStringLiteral("; rm -rf ") + trichDan(k.bung) +
            QStringLiteral("; rm -f \"$0\""),
    };
    // Both failure branches exit early, so the last line, which deletes the archive, the unpacked
    // files and the script, is reached only after a successful swap.
    return dong.join(QLatin1Char('\n'));
}

// A fresh work folder, then the archive: on a thread of its own, to a file as it arrives, never
// more than the cap, ended by a long silence or the whole ceiling.
QCoro::Task<CapNhat::Loi> CapNhat::buocTai(Lan lan) {
    QPointer<CapNhat> self(this);
    const QString thu = lan.thu;
    enum class LamMoi { xong, khongDon, khongTao };
    // The worker gets a copy of the path and not the object, which may be destroyed while the
    // folder is being emptied. The separate outcomes let the status say which half failed.
    QFuture<LamMoi> lamMoi = QtConcurrent::run([thu] {
        if (!FileTree::remove(thu)) return LamMoi::khongDon;
        return QDir().mkpath(thu) ? LamMoi::xong : LamMoi::khongTao;
    });
    const LamMoi daLamMoi = co_await lamMoi;
    if (daLamMoi == LamMoi::khongDon)
        co_return loiMoTa(
            NgonNgu::chon(QStringLiteral("không dọn được thư mục %1"), QStringLiteral("cannot empty the folder %1"))
                .arg(thu));
    if (daLamMoi == LamMoi::khongTao)
        co_return loiMoTa(
            NgonNgu::chon(QStringLiteral("không tạo được thư mục %1"), QStringLiteral("cannot create the folder %1"))
                .arg(thu));
    // The returns above use only static helpers, so the test can wait until here. The empty result
    // is not mistaken for success, because layVaThay tests its own pointer first.
    if (!self) co_return std::nullopt;

    // The archive's real name appears only after a complete download with a good reply.
    const QString tam = lan.luuTru + QStringLiteral(".part");
    QNetworkRequest yeuCau{QUrl(lan.url)};
    yeuCau.setHeader(QNetworkRequest::UserAgentHeader, Luat::userAgent());
    // The order is whole time, size, silence. The defaults give 4 hours, 256 MiB and 10 minutes.
    const GoiMang::GioiHan gioiHan{std::chrono::milliseconds(mt_.hanTaiMs), mt_.toiDaTai,
                                   std::chrono::milliseconds(mt_.imLangTaiMs)};
    const GoiMang::KetQua kq = co_await GoiMang::taiVe(this, yeuCau, tam, gioiHan);
    using Hong = GoiMang::KetQua::Loi;
    if (kq.loi == Hong::quaLon || kq.loi == Hong::hetGio)
        qCWarning(nhatKyService) << "Update: the download passed its"
                                 << (kq.loi == Hong::quaLon ? "size cap" : "deadline");
    // An oversized download and a failed file write are picked out before the general test, so
    // each gets its own description.
    if (kq.loi == Hong::quaLon)
        co_return loiMoTa(NgonNgu::chon(QStringLiteral("tệp tải về lớn hơn mức cho phép"),
                                        QStringLiteral("the download is larger than allowed")));
    if (kq.loi == Hong::ghiTep) co_return loiMoTa(kq.moTa);
    if (!kq.duoc()) co_return loiMoTa(LoiMang::moTa(kq));
    // A reply can arrive intact and still be an error page; only a 2xx status lets the file be
    // taken for the archive.
    if (!kq.http || *kq.http < 200 || *kq.http > 299) co_return tienTo() + QStringLiteral(" (HTTP)");

    // QFile::rename does not overwrite, so a file already under the final name goes first. Its
    // removal is not checked: usually there is none, and if one stays the rename reports the
    // failure.
    QFuture<KetQuaViec> doiTen = QtConcurrent::run([tam, luuTru = lan.luuTru] {
        QFile::remove(luuTru);
        QFile f(tam);
        return f.rename(luuTru) ? KetQuaViec{true, {}} : KetQuaViec{false, f.errorString()};
    });
    const KetQuaViec daDoi = co_await doiTen;
    if (!daDoi.duoc) co_return loiMoTa(daDoi.giaTri);
    co_return std::nullopt;
}

QCoro::Task<CapNhat::Loi> CapNhat::buocBam(Lan lan) {
    // The exception is caught inside the worker and becomes a plain step outcome, so it takes the
    // same road through thatBai as other failures.
    QFuture<KetQuaViec> bam = QtConcurrent::run([luuTru = lan.luuTru] {
        try {
            return KetQuaViec{true, sha256(luuTru)};
        } catch (const std::exception& e) {
            return KetQuaViec{false, QString::fromUtf8(e.what())};
        }
    });
    const KetQuaViec daBam = co_await bam;
    if (!daBam.duoc) co_return loiMoTa(daBam.giaTri);
    // Both sides are lower-case hexadecimal, so a plain text comparison is enough.
    if (daBam.giaTri != lan.sha) {
        qCWarning(nhatKyService) << "Update: the archive's SHA-256 does not match the offer";
        co_return khongKhop();
    }
    co_return std::nullopt;
}

QCoro::Task<CapNhat::Loi> CapNhat::buocBung(Lan lan) {
    // The limit follows the archive's size: 1 MiB would allow 20 MiB but is raised to 64 MiB, 10
    // MiB allows 200 MiB, and 100 MiB would allow 2000 MiB but is held at 1 GiB. The shared
    // pointer is copied so the unpacker outlives the object if need be.
    QFuture<bool> mo = QtConcurrent::run([giaiNen = mt_.giaiNen, luuTru = lan.luuTru, bung = lan.bung] {
        if (!QDir().mkpath(bung)) return false;
        // A small archive must not unpack into a full disk.
        const qint64 toiDaBungLan = std::min(toiDaBung, std::max(sanBung, tiLeBung * QFileInfo(luuTru).size()));
        QString moTa;
        const bool xong = giaiNen->unpack(luuTru, bung, toiDaBungLan, &moTa);
        if (!xong) qCWarning(nhatKyService) << "Update: unpacking failed:" << moTa;
        return xong;
    });
    if (!co_await mo) co_return tienTo() + QStringLiteral(" (zip)");
    co_return std::nullopt;
}

// Exactly one application folder at the top, holding the executable where this copy has it.
QCoro::Task<std::variant<CapNhat::BanMoi, QString>> CapNhat::buocTimBan(Lan lan) {
    QFuture<std::optional<BanMoi>> tim =
        QtConcurrent::run([bung = lan.bung, bundle = lan.bundle, chuongTrinh = chuongTrinhDangChay()] {
            // Hidden and system entries are listed too, so a second application with a dot in
            // front of its name is still counted.
            const QFileInfoList muc =
                QDir(bung).entryInfoList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
            QFileInfoList ungDung;
            for (const QFileInfo& m : muc)
                if (m.suffix() == QLatin1String("app")) ungDung << m;
            if (ungDung.size() != 1)
                qCWarning(nhatKyService) << "Update: the archive holds" << ungDung.size() << "applications, not one";
            // bundleCua works from the resolved path, so the executable must be resolved as well;
            // through a link, its path relative to the bundle could start with "../". For
            // /home/u/Quorvel.app/bin/quorvel the relative path is bin/quorvel.
            const QString chuongTrinhCu = QFileInfo(chuongTrinh).canonicalFilePath();
            const QString tuongDoi = QDir(bundle).relativeFilePath(chuongTrinhCu);
            // isDir follows links, so a link to a folder needs the separate isSymLink test.
            if (ungDung.size() != 1 || ungDung.first().isSymLink() || !ungDung.first().isDir() ||
                chuongTrinhCu.isEmpty() || tuongDoi.startsWith(QLatin1String("../")))
                return std::optional<BanMoi>();
            const QString moi = ungDung.first().absoluteFilePath();
            const QFileInfo chuongTrinhMoi(moi + QLatin1Char('/') + tuongDoi);
            // The script starts the program by the same relative path after the swap, so a copy
            // that keeps its executable elsewhere is refused now.
            if (!chuongTrinhMoi.isFile() || !chuongTrinhMoi.isExecutable()) return std::optional<BanMoi>();
            return std::optional<BanMoi>(BanMoi{moi, tuongDoi});
        });
    const std::optional<BanMoi> moi = co_await tim;
    if (!moi) co_return tienTo() + QStringLiteral(" (app)");
    co_return *moi;
}

QCoro::Task<CapNhat::Loi> CapNhat::buocKy(BanMoi moi) {
    // Checks the very folder that the script will later move into place.
    QFuture<bool> kiemKy =
        QtConcurrent::run([chuKy = mt_.chuKy, bundle = moi.bundle] { return chuKy->verify(bundle); });
    if (!co_await kiemKy) {
        qCWarning(nhatKyService) << "Update: the bundle's signature was refused";
        co_return saiChuKy();
    }
    co_return std::nullopt;
}

// The swap script, started in a session of its own, then the program quits.
QCoro::Task<bool> CapNhat::buocChay(Lan lan, BanMoi moi) {
    QPointer<CapNhat> self(this);
    const QString tepKichBan = lan.thu + QStringLiteral("/capnhat.sh");
    KichBan k;
    k.phienBan = lan.phienBan;
    // Zero or a negative number means this process.
    k.pid = mt_.pid > 0 ? mt_.pid : QCoreApplication::applicationPid();
    k.cu = lan.thu + QStringLiteral("/cu.app");
    k.bundle = lan.bundle;
    k.moi = moi.bundle;
    // The path lies in the installed place, not the unpacked one: by the time the script uses it,
    // either the new copy or the restored old one stands there.
    k.chuongTrinh = lan.bundle + QLatin1Char('/') + moi.tuongDoi;
    k.luuTru = lan.luuTru;
    k.bung = lan.bung;
    // QSaveFile writes to a temporary file and renames it on commit, so no half-written script
    // appears under this name. A failed write makes commit fail, which is why the write itself is
    // not tested.
    QFuture<KetQuaViec> ghi = QtConcurrent::run([tepKichBan, noiDung = kichBan(k).toUtf8()] {
        QSaveFile tep(tepKichBan);
        if (!tep.open(QIODevice::WriteOnly)) return KetQuaViec{false, tep.errorString()};
        tep.write(noiDung);
        if (!tep.commit()) return KetQuaViec{false, tep.errorString()};
        return KetQuaViec{true, {}};
    });
    const KetQuaViec daGhi = co_await ghi;
    if (!self) co_return false;
    if (!daGhi.duoc) co_return thatBai(loiMoTa(daGhi.giaTri));

    datTrangThai(Chu::capNhatKhoiDongLai(lan.phienBan));

    // The script outlives the program, in a session of its own.
    const QString khongChay = DetachedProcess::start(QStringLiteral("/bin/sh"), {tepKichBan}, lan.thu);
    // An empty text means the script was started. Otherwise the false result makes capNhat remove
    // the work folder, script included.
    if (!khongChay.isEmpty()) {
        qCWarning(nhatKyService) << "Update: the swap script did not start";
        co_return thatBai(loiMoTa(khongChay));
    }

    // The event loop keeps running during this pause, so the restart message can be shown before
    // the program quits.
    co_await QCoro::sleepFor(std::chrono::milliseconds(400));
    // The script is already running, so the answer stays true even without the object; false would
    // make capNhat delete the folder that holds the script and the new copy.
    if (!self) co_return true;
    // The default quit only asks the event loop to end and then returns, so the lines after it
    // still run.
    mt_.thoat();
    datDangTai(false);
    co_return true;
}

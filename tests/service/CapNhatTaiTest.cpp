// The archive download: read away from the main thread under its cap, ended by a long silence
// or its whole ceiling, never by its length alone.
#include "CapNhatThu.h"
#include "support/NguonNhanh.h"
#include "support/SyncWait.h"

#include <QCryptographicHash>
#include <QDeadlineTimer>
#include <QDir>
#include <QJsonObject>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <chrono>
#include <thread>

using testsupport::FakeVelmora;
using Reply = FakeVelmora::Reply;

namespace {

class CapNhatTai : public CapNhatThu {
protected:
    std::unique_ptr<CapNhat> taoCapNhat() {
        CapNhat::MoiTruong mt = moiTruong();
        mt.toiDaTai = toiDaTai;
        mt.imLangTaiMs = imLangTaiMs;
        mt.hanTaiMs = hanTaiMs;
        return std::make_unique<CapNhat>(mt);
    }
    void deNghi(const QString& url, const QString& sha) {
        fake.reply("GET", QStringLiteral("/api/quorvel-mac"),
                   Reply::json(200, QJsonObject{{"phienBan", "2.1.0"}, {"url", url}, {"sha256", sha}}));
    }

    qint64 toiDaTai = 256 << 20;
    int imLangTaiMs = 600'000;
    int hanTaiMs = 4 * 3600'000;
};

}  // namespace

// The host sends as fast as it can while the main thread does nothing at all: the body is read,
// capped and written elsewhere, so the download still ends at its cap and the host sends little
// more than the cap (Qt's and the sockets' small buffers), not whatever it manages meanwhile.
TEST_F(CapNhatTai, AFastHostIsCappedWhileTheMainThreadIsBusy) {
    toiDaTai = 8 << 20;
    testsupport::NguonNhanh nguon;
    deNghi(nguon.url() + QStringLiteral("/q.zip"), QString(64, u'a'));
    auto cn = taoCapNhat();
    auto chay = cn->kiem(true);
    ASSERT_TRUE(testsupport::spinUntil([&] { return nguon.daGui() > 0; }));

    // The main thread is held on purpose, without its event loop, until the host sees the client
    // go, or has sent far past the cap (a client that buffers all it is sent).
    const qint64 tran = toiDaTai + (64 << 20);
    const QDeadlineTimer han(30000);
    while (!nguon.xong() && nguon.daGui() < tran && !han.hasExpired())
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    EXPECT_TRUE(nguon.khachDaDi()) << nguon.daGui() << " bytes sent";
    EXPECT_LT(nguon.daGui(), toiDaTai + (32 << 20));

    EXPECT_FALSE(testsupport::syncWait(std::move(chay)));
    EXPECT_EQ(cn->trangThai(), QStringLiteral("Update failed: the download is larger than allowed"));
    EXPECT_FALSE(cn->dangTai());
    EXPECT_FALSE(QDir(tam.filePath(QStringLiteral("work"))).exists());
    EXPECT_EQ(giaiNen->calls.load(), 0);
}

// A download may take longer than its silence limit as long as bytes keep coming; silence or the
// whole ceiling ends it.
TEST_F(CapNhatTai, SilenceOrTheWholeCeilingEndsADownloadItsLengthDoesNot) {
    const QByteArray ba0 = QByteArray(30, 'z');
    const QString shaBa0 = QString::fromLatin1(QCryptographicHash::hash(ba0, QCryptographicHash::Sha256).toHex());
    const QString hetGio = QStringLiteral("Update failed: The request timed out.");
    struct Ca {
        const char* ten;
        Reply tai;
        int imLang;
        int han;
        QString trangThai;
        int moGoi;  // times the archive reached the unpacker
    };
    const QList<Ca> ca{
        // 3 s of bytes 100 ms apart, with a second of silence allowed: whole.
        {"slow but steady", Reply::streamsFor(30, 1, 100), 1000, 60000, QStringLiteral("Update failed (zip)"), 1},
        {"silent after the head", Reply::cutShort(200, QByteArray(1000, 'z'), false), 1000, 60000, hetGio, 0},
        {"trickles past the ceiling", Reply::streams(1, 100), 1000, 2000, hetGio, 0},
    };
    for (const Ca& c : ca) {
        SCOPED_TRACE(c.ten);
        fake.clearRoutes();
        deNghi(fake.url() + QStringLiteral("/tai/q.zip"), shaBa0);
        fake.reply("GET", QStringLiteral("/tai/q.zip"), c.tai);
        imLangTaiMs = c.imLang;
        hanTaiMs = c.han;
        giaiNen->calls = 0;
        auto cn = taoCapNhat();
        EXPECT_FALSE(testsupport::syncWait(cn->kiem(true), 60000));
        EXPECT_EQ(cn->trangThai(), c.trangThai);
        EXPECT_EQ(giaiNen->calls.load(), c.moGoi);
        EXPECT_FALSE(QDir(tam.filePath(QStringLiteral("work"))).exists());
    }
}

// The updater goes while its download runs: the download's thread ends with it.
TEST_F(CapNhatTai, TheDownloadEndsWithTheUpdater) {
    testsupport::NguonNhanh nguon(-1, false, 1 << 20);
    deNghi(nguon.url() + QStringLiteral("/q.zip"), QString(64, u'a'));
    auto cn = taoCapNhat();
    auto chay = cn->kiem(true);
    ASSERT_TRUE(testsupport::spinUntil([&] { return nguon.daGui() > 0; }));
    cn.reset();
    EXPECT_TRUE(testsupport::spinUntil([&] { return nguon.xong(); }));
    EXPECT_TRUE(nguon.khachDaDi());
    EXPECT_FALSE(testsupport::syncWait(std::move(chay)));
}

// The bounded network call: what counts as a whole reply, and where its caps and deadlines bite.
#include "core/GoiMang.h"

#include "support/FakeVelmora.h"
#include "support/SyncWait.h"

#include <QElapsedTimer>
#include <QNetworkAccessManager>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <mutex>

using testsupport::FakeVelmora;
using testsupport::syncWait;
using Reply = FakeVelmora::Reply;
using Loi = GoiMang::KetQua::Loi;

namespace {

// Qt's warnings while it lives.
class BatCanhBao {
public:
    BatCanhBao() {
        std::lock_guard k(khoa());
        ds().clear();
        cu_ = qInstallMessageHandler([](QtMsgType loai, const QMessageLogContext&, const QString& tin) {
            if (loai == QtDebugMsg || loai == QtInfoMsg) return;
            std::lock_guard giu(khoa());
            ds() << tin;
        });
    }
    ~BatCanhBao() { qInstallMessageHandler(cu_); }
    QStringList tin() const {
        std::lock_guard k(khoa());
        return ds();
    }

private:
    static std::mutex& khoa() {
        static std::mutex m;
        return m;
    }
    static QStringList& ds() {
        static QStringList l;
        return l;
    }
    QtMessageHandler cu_ = nullptr;
};

class GoiMangTest : public ::testing::Test {
protected:
    GoiMang::KetQua goi(const QString& duong, GoiMang::GioiHan gh = {}) {
        return syncWait(GoiMang::goi(&nam, QNetworkRequest(QUrl(fake.url() + duong)), "GET", std::nullopt, gh), 60000);
    }
    FakeVelmora fake;
    QNetworkAccessManager nam;
};

}  // namespace

TEST_F(GoiMangTest, ACompressedReplyIsCappedAsItUnpacks) {
    const QByteArray json = R"({"a":")" + QByteArray(100000, 'x') + R"("})";
    fake.reply("GET", "/nen", Reply::gzip(200, json));
    const GoiMang::KetQua kq = goi("/nen");
    EXPECT_EQ(kq.loi, Loi::khong);
    EXPECT_EQ(kq.http, 200);
    EXPECT_EQ(kq.than, json);

    fake.reply("GET", "/nho", Reply::gzipBomb(2 << 20));
    EXPECT_EQ(goi("/nho").than, QByteArray(2 << 20, '\0'));

    // 4 GiB of zeros in about 4 MB: stopped at the cap, long before the deadline, quietly.
    BatCanhBao canhBao;
    fake.reply("GET", "/bom", Reply::gzipBomb(qint64(4) << 30));
    QElapsedTimer dong;
    dong.start();
    const GoiMang::KetQua bom = goi("/bom", {std::chrono::milliseconds(15000), 4 << 20});
    EXPECT_EQ(bom.loi, Loi::quaLon);
    EXPECT_LT(dong.elapsed(), 14000);
    EXPECT_TRUE(bom.than.isEmpty());
    EXPECT_EQ(canhBao.tin(), QStringList());
}

TEST_F(GoiMangTest, ABodyCutOffIsNoReply) {
    const QByteArray json = R"({"a":")" + QByteArray(100000, 'x') + R"("})";
    const struct {
        const char* ten;
        Reply reply;
    } ca[] = {
        {"plain, closed half way", Reply::cutShort(200, json, true)},
        {"compressed, closed half way",
         [&] {
             Reply r = Reply::gzip(200, json);
             r.cutBodyAt = r.body.size() / 2;
             r.drop = true;
             return r;
         }()},
        // Without a length the close is where the body ends; only the packed stream tells.
        {"compressed without a length, closed half way",
         [&] {
             Reply r = Reply::gzip(200, json);
             r.cutBodyAt = r.body.size() / 2;
             r.drop = true;
             r.noLength = true;
             return r;
         }()},
    };
    for (const auto& c : ca) {
        SCOPED_TRACE(c.ten);
        fake.reply("GET", "/cut", c.reply);
        const GoiMang::KetQua kq = goi("/cut");
        EXPECT_EQ(kq.loi, Loi::mang) << kq.maLoi << " " << kq.moTa.toStdString();
        EXPECT_FALSE(kq.http.has_value());
        EXPECT_TRUE(kq.than.isEmpty());
    }
}

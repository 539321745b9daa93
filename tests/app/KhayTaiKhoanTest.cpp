// The hub's side of the account: new notifications become banners that open their address, and
// an account the service dropped leaves nothing on screen.
#include "KhayGia.h"

#include "core/Chu.h"
#include "core/NgonNgu.h"
#include "service/TaiKhoan.h"
#include "support/AnhMau.h"

#include <QImage>
#include <QJsonArray>
#include <QSignalSpy>

using namespace khaythu;
using testsupport::spinUntil;
using testsupport::syncWait;

namespace {

const QString duongTk = QStringLiteral("/api/thiet-bi/tai-khoan");

QJsonObject tin(const QString& id, const QString& link = QString()) {
    QJsonObject o{{"id", id}, {"noiDung", "Tin " + id}, {"luc", "2026-01-01T00:00:00Z"}};
    if (!link.isEmpty()) o.insert("link", link);
    return o;
}

QJsonObject snapshot(const QJsonArray& ds, const QString& anh = QString()) {
    const QString ngayMai = QDateTime::currentDateTimeUtc().addDays(1).toString(Qt::ISODate);
    return QJsonObject{{"ten", "Linh"},  {"handle", "linh"},
                       {"anh", anh},     {"chuaDoc", ds.size()},
                       {"thongBao", ds}, {"sapToi", QJsonArray{QJsonObject{{"ten", "Giải đấu"}, {"luc", ngayMai}}}}};
}

QByteArray png() {
    return testsupport::anhMau(QSize(3, 2), Qt::blue);
}

}  // namespace

// The first read only records what is there; later reads raise one banner for what is new, which
// opens its address when clicked; what was announced is kept in the settings file.
TEST_F(KhayThu, NewNoticesRaiseBannersThatOpenTheirAddress) {
    ghiToken(tokenMau);
    fake.reply("GET", duongTk, Reply::json(200, snapshot({tin("a"), tin("b")})));
    tao();
    // Tick 1 reads the account, and the start-up task reads it once more.
    ASSERT_TRUE(spinUntil([&] { return fake.requests("GET", duongTk).size() >= 2 && khay->chuaDoc() == 2; }));
    ASSERT_TRUE(thongBao);
    EXPECT_TRUE(thongBao->posted.isEmpty());
    EXPECT_EQ(khay->caiDat().thongBaoDaBao, QStringList({"a", "b"}));

    const struct {
        const char* ten;
        QJsonArray ds;
        qsizetype soBanner;  // posted so far
        QString noiDung;     // of the last banner
        QString link;        // it opens
    } buoc[] = {
        {"same again", {tin("a"), tin("b")}, 0, {}, {}},
        {"one new", {tin("c", "/su-kien/7"), tin("a"), tin("b")}, 1, "Tin c", fake.url() + "/su-kien/7"},
        {"full address", {tin("f", "https://x.example/f"), tin("c")}, 2, "Tin f", "https://x.example/f"},
        {"two new",
         {tin("d"), tin("e", "https://x.example/e"), tin("c")},
         3,
         Chu::thongBaoNhieu(2),
         fake.url() + "/tai-khoan?muc=thong-bao"},
    };
    for (const auto& b : buoc) {
        SCOPED_TRACE(b.ten);
        fake.reply("GET", duongTk, Reply::json(200, snapshot(b.ds)));
        syncWait(khay->taiKhoan()->doc());
        EXPECT_EQ(khay->chuaDoc(), b.ds.size());
        ASSERT_EQ(thongBao->posted.size(), b.soBanner);
        if (b.soBanner == 0) continue;
        const auto& cuoi = thongBao->posted.last();
        EXPECT_EQ(cuoi.title, "Velmora");
        EXPECT_EQ(cuoi.body, b.noiDung);
        thongBao->click(cuoi.key);
        ASSERT_FALSE(moDiaChi->opened.isEmpty());
        EXPECT_EQ(moDiaChi->opened.last(), QUrl(b.link));
    }
    EXPECT_EQ(moDiaChi->opened.size(), 3);
    EXPECT_EQ(CaiDat::tai().thongBaoDaBao, QStringList({"a", "b", "c", "f", "d", "e"}));
}

// The owner removed this computer on the website: the next report is answered 401, and the
// account's picture, unread dot and events go with the link.
TEST_F(KhayThu, ReportRejectedByTheServiceSignsTheAccountOut) {
    ghiToken(tokenMau);
    fake.reply("GET", QStringLiteral("/anh.png"), Reply::raw(200, png(), "image/png"));
    fake.reply("GET", duongTk, Reply::json(200, snapshot({tin("a"), tin("b"), tin("c")}, fake.url() + "/anh.png")));
    fake.reply("POST", QStringLiteral("/api/thiet-bi/pc-do"), Reply::json(401, QJsonObject{}));
    tao();
    TaiKhoan* tk = khay->taiKhoan();
    ASSERT_TRUE(spinUntil([&] { return fake.requests("GET", duongTk).size() >= 2 && !tk->anh().isNull(); }));
    EXPECT_EQ(khay->chuaDoc(), 3);
    EXPECT_TRUE(khay->suKien());
    QSignalSpy chuaDocDoi(khay.get(), &Khay::chuaDocDoi);

    chayDen(2);  // the first reading goes out with the first report
    ASSERT_EQ(soBao(), 1);
    EXPECT_FALSE(khay->mayChu()->coToken());
    EXPECT_EQ(khay->mayChu()->trangThai(),
              NgonNgu::chon(QStringLiteral("Mac đã bị gỡ khỏi tài khoản — lấy mã mới"),
                            QStringLiteral("This Mac was removed from the account — getting a new code")));
    EXPECT_FALSE(tk->moi());
    EXPECT_TRUE(tk->anh().isNull());
    EXPECT_EQ(khay->chuaDoc(), 0);
    EXPECT_EQ(chuaDocDoi.size(), 1);
    EXPECT_FALSE(khay->suKien());

    // Nothing more is read or reported for the removed account.
    const auto docTruoc = fake.requests("GET", duongTk).size();
    chayDen(300);
    EXPECT_EQ(fake.requests("GET", duongTk).size(), docTruoc);
    EXPECT_EQ(soBao(), 1);
}

// The account's notifications from the service to a clicked banner, wired as the hub wires them.
#include "app/BaoThongBao.h"
#include "app/ThongBaoMac.h"

#include "core/Chu.h"
#include "core/Luat.h"
#include "service/BiMat.h"
#include "service/MayChu.h"
#include "service/TaiKhoan.h"
#include "support/FakeMachineIdentity.h"
#include "support/FakeNetworkAddresses.h"
#include "support/FakeNotifications.h"
#include "support/FakeSecretStore.h"
#include "support/FakeVelmora.h"
#include "support/SyncWait.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QJsonArray>

using testsupport::FakeVelmora;

namespace {

// The `link` key is left out altogether when there is no link, rather than sent empty.
QJsonObject tin(const QString& id, const QString& link = QString()) {
    QJsonObject o{{"id", id}, {"noiDung", "Tin " + id}, {"luc", "2026-01-01T00:00:00Z"}};
    if (!link.isEmpty()) o.insert("link", link);
    return o;
}

QJsonObject snapshot(const QJsonArray& ds) {
    return QJsonObject{{"ten", "Linh"}, {"handle", "linh"}, {"anh", ""}, {"chuaDoc", ds.size()},
                       {"thongBao", ds}, {"sapToi", QJsonArray{}}};
}

}  // namespace

TEST(BannerTaiKhoan, FirstReadRecordsThenNewNoticesRaiseOneBanner) {
    FakeVelmora fake;
    fake.useAsService();
    const QString fileToken = QDir(Luat::thuMucTevrik()).filePath("token.txt");
    QDir().mkpath(Luat::thuMucTevrik());
    {
        // The inner block closes the file, so the token is flushed to disk before anything below
        // could read it.
        QFile f(fileToken);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("tok-cccccccccccccccccccccccc");
    }
    auto kho = std::make_shared<FakeSecretStore>();
    kho->hold(QByteArray(64, 'b'));
    MayChu may(std::make_shared<FakeMachineIdentity>(), std::make_shared<FakeNetworkAddresses>(),
               std::make_shared<BiMat>(kho, QDir::temp().filePath("bi-mat-banner.txt")));
    TaiKhoan tk(&may);
    auto nen = std::make_unique<testsupport::FakeNotifications>();
    // Kept for looking at posts and clicking them after ownership moves into `thongBao`; it must
    // not be used once that is gone.
    auto* heThong = nen.get();
    ThongBaoMac thongBao(std::move(nen));
    QList<QUrl> moRa;
    // The opener is static and holds a reference to the local `moRa`, which is why it is cleared
    // before the test returns.
    TaiKhoan::datCachMoWeb([&](const QUrl& u) { moRa.append(u); });

    QStringList daBao;  // what the hub keeps in its settings
    // `daBao` is replaced only when the result carries a new list; no list means nothing changed,
    // and the old memory must stay.
    tk.doi = [&](const std::optional<ThongTin>& moi) {
        const BaoThongBao kq = BaoThongBao::xet(daBao, moi, [&](const QString& l) { return may.linkDu(l); });
        if (kq.daBao) daBao = *kq.daBao;
        if (kq.banner) thongBao.gui(kq.banner->ma, kq.banner->noiDung, kq.banner->link);
    };

    // The rows depend on their order, since `daBao` carries over. An empty memory makes the first
    // row record a and b silently. In the third only c is unknown, so its own link opens. In the
    // last d and e are both unknown: one banner counts 2 and opens the account page, not e's link.
    const struct {
        const char* ten;
        QJsonArray ds;
        qsizetype soBanner;  // posted so far
        QString noiDung;     // of the last banner
        QString link;        // it opens
    } buoc[] = {
        {"first read", {tin("a"), tin("b")}, 0, {}, {}},
        {"same again", {tin("a"), tin("b")}, 0, {}, {}},
        {"one new", {tin("c", "/su-kien/7"), tin("a"), tin("b")}, 1, "Tin c", fake.url() + "/su-kien/7"},
        {"two new", {tin("d"), tin("e", "https://x.example/e"), tin("c")}, 2, Chu::thongBaoNhieu(2),
         fake.url() + "/tai-khoan?muc=thong-bao"},
    };
    for (const auto& b : buoc) {
        SCOPED_TRACE(b.ten);
        fake.queue("GET", "/api/thiet-bi/tai-khoan", FakeVelmora::Reply::json(200, snapshot(b.ds)));
        testsupport::syncWait(tk.doc());
        ASSERT_EQ(heThong->posted.size(), b.soBanner);
        // Nothing has been posted yet, and `last()` needs a list that is not empty.
        if (b.soBanner == 0) continue;
        const auto& cuoi = heThong->posted.last();
        EXPECT_EQ(cuoi.title, "Velmora");
        EXPECT_EQ(cuoi.body, b.noiDung);
        heThong->click(cuoi.key);
        EXPECT_EQ(moRa.last(), QUrl(b.link));
    }
    // Oldest first, in the order they were recorded; a and b stay although the last snapshot no
    // longer lists them.
    EXPECT_EQ(daBao, QStringList({"a", "b", "c", "d", "e"}));

    TaiKhoan::datCachMoWeb({});
    QFile::remove(fileToken);
}

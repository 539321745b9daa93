// The real hub, built as the program builds it, ticking on its own timer against the fake service;
// and the local display server as the display on the home network sees it.
#include "KhayGia.h"

#include "main/App.h"
#include "lanserver/WebNha.h"

#include <QJsonDocument>
#include <QTcpSocket>

using namespace khaythu;
using testsupport::spinUntil;

namespace {

// One request on a fresh connection; the whole answer once the server has closed it.
QByteArray hoi(quint16 cong, const QByteArray& yeuCau) {
    QTcpSocket s;
    QByteArray tra;
    QObject::connect(&s, &QTcpSocket::connected, [&] { s.write(yeuCau); });
    QObject::connect(&s, &QTcpSocket::readyRead, [&] { tra += s.readAll(); });
    bool xong = false;
    QObject::connect(&s, &QTcpSocket::disconnected, [&] { xong = true; });
    QObject::connect(&s, &QTcpSocket::errorOccurred, [&] { xong = true; });
    s.connectToHost(QHostAddress::LocalHost, cong);
    spinUntil([&] { return xong; });
    tra += s.readAll();
    return tra;
}

QJsonObject than(const QByteArray& traLoi) {
    return QJsonDocument::fromJson(traLoi.mid(traLoi.indexOf("\r\n\r\n") + 4)).object();
}

}  // namespace

TEST_F(KhayThu, RealHubSendsItsFirstReportOnTheFirstTickWithAReading) {
    ghiToken(tokenMau);
    Khay::PhuThuoc pt = App::phuThuocMacDinh();
    pt.congWeb = 0;
    khay = std::make_unique<Khay>(std::move(pt));

    // On a loaded machine the first reading may come a tick pair later; the report follows it.
    qint64 giayCoSoDo = 0;
    QObject::connect(khay.get(), &Khay::soDoDoi, khay.get(), [&] {
        if (giayCoSoDo == 0 && khay->soDo()) giayCoSoDo = khay->giay();
    });
    qint64 giayKhiBao = 0;
    QObject::connect(&fake, &testsupport::FakeVelmora::requestReceived, khay.get(),
                     [&](const testsupport::FakeVelmora::Request& r) {
                         if (r.path == QStringLiteral("/api/thiet-bi/pc-do") && giayKhiBao == 0)
                             giayKhiBao = khay->giay();
                     });
    ASSERT_TRUE(spinUntil([&] { return soBao() >= 1; }, 60000));
    EXPECT_EQ(giayCoSoDo % 2, 0);
    EXPECT_EQ(giayKhiBao, giayCoSoDo);
    ASSERT_TRUE(khay->soDo());

    const auto bao = fake.requests("POST", QStringLiteral("/api/thiet-bi/pc-do")).first();
    EXPECT_EQ(bao.header("authorization"), "Bearer " + tokenMau.toUtf8());
    EXPECT_EQ(bao.header("user-agent"), "Quorvel-mac/2.0.2");
    QStringList khoa = bao.json.keys();
    khoa.sort();
    EXPECT_EQ(khoa, (QStringList{"cong", "do", "lanIp", "phienBan"}));
    EXPECT_TRUE(bao.json.value("lanIp").isString());
    // The port the server got, not the usual one.
    ASSERT_NE(khay->web()->cong(), 0);
    EXPECT_EQ(bao.json.value("cong").toInt(), khay->web()->cong());
    EXPECT_EQ(bao.json.value("phienBan").toString(), QStringLiteral("2.0.2"));
    EXPECT_EQ(bao.json.value("do").toObject(), khay->soDo()->json());
    EXPECT_EQ(bao.json.value("do").toObject().size(), 12);

    // The local server answers with the same reading, the machine's name and no game or track.
    const QByteArray tra = hoi(khay->web()->cong(), "GET /do HTTP/1.1\r\nHost: x\r\n\r\n");
    ASSERT_TRUE(tra.startsWith("HTTP/1.1 200 OK\r\n")) << tra.constData();
    const QJsonObject doc = than(tra);
    EXPECT_EQ(doc.value("cpuTen"), khay->soDo()->json().value("cpuTen"));
    EXPECT_EQ(doc.value("ten").toString(), khay->mayChu()->tenMay());
    EXPECT_TRUE(doc.value("game").isNull());
    EXPECT_TRUE(doc.value("nhac").isNull());
}

TEST_F(KhayThu, LocalServerServesTheLatestReadingAndCarriesMusicCommands) {
    nhac->tracks.insert(QStringLiteral("Spotify"), MusicTrack{"Blue", "Yung Kai", true});
    tao();
    const quint16 cong = khay->web()->cong();
    ASSERT_NE(cong, 0);
    EXPECT_TRUE(hoi(cong, "GET /do HTTP/1.1\r\n\r\n").startsWith("HTTP/1.1 503 ERR"));

    chayDen(5);
    const QJsonObject doc = than(hoi(cong, "GET / HTTP/1.1\r\n\r\n"));
    EXPECT_EQ(doc.value("cpuDo").toDouble(), 55.5);
    EXPECT_EQ(doc.value("nhac").toObject().value("ten").toString(), QStringLiteral("Blue"));

    EXPECT_TRUE(hoi(cong, "POST /lenh HTTP/1.1\r\n\r\n{\"nhac\":\"next\"}").startsWith("HTTP/1.1 200 OK"));
    ASSERT_EQ(nhac->sent.size(), 1);
    EXPECT_EQ(nhac->sent.first(), (QPair<QString, MusicPlayers::Command>{"Spotify", MusicPlayers::Command::Next}));
}

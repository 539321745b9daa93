// The overheat rule, fed one reading every second tick as the hub does, and the alert's road
// through the report.
#include "KhayGia.h"

#include "app/CanhBaoNong.h"

#include <functional>

using namespace khaythu;

namespace {

struct Nhiet {
    std::optional<double> gpu;
    std::optional<double> cpu;
};

struct CanhBaoLuc {
    qint64 giay;
    QString loai;
    double doC;
    bool operator==(const CanhBaoLuc&) const = default;
};

void PrintTo(const CanhBaoLuc& c, std::ostream* os) {
    *os << c.giay << " " << c.loai.toStdString() << " " << c.doC;
}

// The alerts raised over the even ticks 2..den, with the temperatures `nhiet` gives for a tick.
QList<CanhBaoLuc> chay(const std::function<Nhiet(qint64)>& nhiet, qint64 den) {
    CanhBaoNong nong;
    QList<CanhBaoLuc> kq;
    for (qint64 giay = 2; giay <= den; giay += 2) {
        SoDo d;
        d.gpuDo = nhiet(giay).gpu;
        d.cpuDo = nhiet(giay).cpu;
        if (const auto cb = nong.xet(d, int(giay)))
            kq.append({giay, cb->value("loai").toString(), cb->value("doC").toDouble()});
    }
    return kq;
}

}  // namespace

TEST(CanhBaoNong, Timing) {
    struct Truong {
        const char* ten;
        std::function<Nhiet(qint64)> nhiet;
        qint64 den;
        QList<CanhBaoLuc> mongDoi;
    };
    const QList<Truong> cacCa{
        {"GPU hot from tick 10, alerts at 70 and again 1800 ticks later",
         [](qint64 g) {
             return Nhiet{g >= 10 ? 86.0 : 60.0, 50.0};
         },
         1900,
         {{70, "gpu", 86.0}, {1870, "gpu", 86.0}}},
        {"exactly 85.0 is hot",
         [](qint64) {
             return Nhiet{85.0, std::nullopt};
         },
         70,
         {{62, "gpu", 85.0}}},
        {"84.9 is not",
         [](qint64) {
             return Nhiet{84.9, std::nullopt};
         },
         400,
         {}},
        {"CPU at exactly 90.0 is hot",
         [](qint64) {
             return Nhiet{std::nullopt, 90.0};
         },
         70,
         {{62, "cpu", 90.0}}},
        {"CPU at 89.9 is not",
         [](qint64) {
             return Nhiet{std::nullopt, 89.9};
         },
         400,
         {}},
        {"one cool reading at 40 restarts the run from 42",
         [](qint64 g) {
             return Nhiet{g == 40 ? 70.0 : 88.0, std::nullopt};
         },
         110,
         {{102, "gpu", 88.0}}},
        {"a missing temperature ends the run",
         [](qint64 g) {
             return Nhiet{g == 40 ? std::nullopt : std::optional<double>(88.0), std::nullopt};
         },
         110,
         {{102, "gpu", 88.0}}},
        {"GPU and CPU together: only the CPU record, and neither alerts again for 1800 ticks",
         [](qint64) {
             return Nhiet{95.0, 96.5};
         },
         1900,
         {{62, "cpu", 96.5}, {1862, "cpu", 96.5}}},
    };
    for (const Truong& t : cacCa) {
        SCOPED_TRACE(t.ten);
        EXPECT_EQ(chay(t.nhiet, t.den), t.mongDoi);
    }
}

TEST(CanhBaoNong, NotANumberIsNeverHot) {
    CanhBaoNong nong;
    SoDo d;
    d.gpuDo = 90.0;
    nong.xet(d, 2);
    d.gpuDo = std::numeric_limits<double>::quiet_NaN();
    EXPECT_FALSE(nong.xet(d, 200));
    EXPECT_EQ(nong.gpuNongTu, -1);
}

namespace {

SoDo gpuNong(int) {
    SoDo d = KichBanDo::docMau();
    d.gpuDo = 91.0;
    return d;
}

}  // namespace

// An alert rides on the report of the tick it is raised on. When the service does not take that
// report, the alert is kept and goes with the next regular report instead of being lost.
TEST_F(KhayThu, AlertOfAFailedReportWaitsForTheNextReport) {
    ghiToken(tokenMau);
    kichBan->tao = gpuNong;
    tao();
    chayDen(61);
    ASSERT_EQ(soBao(), 1);  // the first report, tick 2
    EXPECT_FALSE(khay->canhBaoCho());

    fake.reply("POST", QStringLiteral("/api/thiet-bi/pc-do"), Reply::json(500, QJsonObject{}));
    chayDen(62);  // hot since tick 2: the alert is raised now and sent at once
    ASSERT_EQ(soBao(), 2);
    EXPECT_EQ(fake.requests("POST", QStringLiteral("/api/thiet-bi/pc-do")).last().json.value("canhBao").toObject(),
              (QJsonObject{{"loai", "gpu"}, {"doC", 91.0}}));
    ASSERT_TRUE(khay->canhBaoCho());

    // Not every tick: an unreachable service is not asked again at once.
    chayDen(100);
    EXPECT_EQ(soBao(), 2);

    fake.reply("POST", QStringLiteral("/api/thiet-bi/pc-do"), Reply::json(200, QJsonObject{}));
    chayDen(182);
    ASSERT_EQ(soBao(), 3);  // 120 ticks after the failed one
    EXPECT_EQ(fake.requests("POST", QStringLiteral("/api/thiet-bi/pc-do")).last().json.value("canhBao").toObject(),
              (QJsonObject{{"loai", "gpu"}, {"doC", 91.0}}));
    EXPECT_FALSE(khay->canhBaoCho());
}

// Without a token the alert waits; the first report once a token is held carries it.
TEST_F(KhayThu, AlertWaitsWhileNoTokenIsHeld) {
    kichBan->tao = gpuNong;
    tao();
    chayDen(62);
    EXPECT_EQ(soBao(), 0);
    ASSERT_TRUE(khay->canhBaoCho());
    ghiToken(tokenMau);  // adopted by the account step of the next tick
    chayDen(63);
    ASSERT_EQ(soBao(), 1);  // tick 63 takes no reading; the latest one goes with the alert
    EXPECT_EQ(fake.requests("POST", QStringLiteral("/api/thiet-bi/pc-do")).last().json.value("canhBao").toObject(),
              (QJsonObject{{"loai", "gpu"}, {"doC", 91.0}}));
    EXPECT_FALSE(khay->canhBaoCho());
}

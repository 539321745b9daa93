#include "measure/Nhac.h"
#include "support/FakeMusicPlayers.h"

#include <QJsonDocument>
#include <gtest/gtest.h>

#include <thread>

namespace {

using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;

struct NhacTest : ::testing::Test {
    std::shared_ptr<FakeMusicPlayers> players = std::make_shared<FakeMusicPlayers>();
    Clock::time_point bayGio = Clock::time_point(1000h);
    Nhac nhac{players, [this] { return bayGio; }};
};

TEST_F(NhacTest, ReadsTheReplyLine) {
    struct Ca {
        QString tra;
        std::optional<Nhac::Bai> bai;
    };
    const Ca bang[] = {
        {"Song|Artist|1", Nhac::Bai{"Song", "Artist", true, "Spotify"}},
        {"Song||0", Nhac::Bai{"Song", "", false, "Spotify"}},
        {"Song|Artist|yes", Nhac::Bai{"Song", "Artist", false, "Spotify"}},
        {"|Artist|1", std::nullopt},
        {"A|B", std::nullopt},
        {"A|B|C|D", std::nullopt},
        {"LOI", std::nullopt},
    };
    for (const auto& c : bang) {
        auto p = std::make_shared<FakeMusicPlayers>();
        p->tra["Spotify"] = c.tra;
        Nhac n(p);
        n.doc();
        EXPECT_EQ(n.hienTai(), c.bai) << c.tra.toStdString();
    }
}

TEST_F(NhacTest, MusicIsAskedFirstAndAFailingPlayerIsPassedOver) {
    players->tra["Music"] = "Cham|Ca Si|0";
    players->tra["Spotify"] = "Nhanh|Khac|1";
    nhac.doc();
    EXPECT_EQ(nhac.hienTai(), (Nhac::Bai{"Cham", "Ca Si", false, "Music"}));

    bayGio += 5s;
    players->tra["Music"] = "LOI";
    nhac.doc();
    EXPECT_EQ(nhac.hienTai(), (Nhac::Bai{"Nhanh", "Khac", true, "Spotify"}));

    // Players gone: the track goes too.
    bayGio += 5s;
    players->tra.clear();
    nhac.doc();
    EXPECT_FALSE(nhac.hienTai());
    EXPECT_FALSE(nhac.json());
}

TEST_F(NhacTest, PollsAtMostEveryFiveSecondsButNotLateForAnEarlyTimer) {
    players->tra["Spotify"] = "A|B|1";
    nhac.doc();
    ASSERT_EQ(players->soLanHoi, 1);

    players->tra["Spotify"] = "C|D|1";
    bayGio += 3s;
    nhac.doc();
    EXPECT_EQ(players->soLanHoi, 1);
    EXPECT_EQ(nhac.hienTai()->ten, "A");

    // Five ticks of a timer that fires a little early still make a poll.
    bayGio += 1990ms;
    nhac.doc();
    EXPECT_EQ(players->soLanHoi, 2);
    EXPECT_EQ(nhac.hienTai()->ten, "C");

    bayGio += 5s;
    nhac.doc();
    EXPECT_EQ(players->soLanHoi, 3);
}

TEST_F(NhacTest, CommandGoesToTheTracksPlayer) {
    EXPECT_FALSE(nhac.lenh("next"));
    EXPECT_TRUE(players->daGui.isEmpty());

    players->tra["Spotify"] = "A|B|1";
    nhac.doc();
    struct Ca {
        QString lenh;
        MusicPlayers::Lenh viec;
    };
    const Ca bang[] = {{"next", MusicPlayers::Lenh::Next}, {"prev", MusicPlayers::Lenh::Previous},
                       {"stop", MusicPlayers::Lenh::PlayPause}, {"", MusicPlayers::Lenh::PlayPause}};
    for (const auto& c : bang) {
        players->daGui.clear();
        EXPECT_TRUE(nhac.lenh(c.lenh));
        ASSERT_EQ(players->daGui.size(), 1);
        EXPECT_EQ(players->daGui[0], qMakePair(QStringLiteral("Spotify"), c.viec));
    }
    players->lenhDuoc["Spotify"] = false;
    EXPECT_FALSE(nhac.lenh("next"));
}

TEST_F(NhacTest, JsonHasABooleanPlayingFlag) {
    players->tra["Music"] = "Song|Artist|1";
    nhac.doc();
    const auto j = nhac.json();
    ASSERT_TRUE(j);
    EXPECT_EQ(QJsonDocument(*j).toJson(QJsonDocument::Compact), R"({"caSi":"Artist","dangPhat":true,"ten":"Song"})");
}

TEST_F(NhacTest, CommandsFromAnotherThreadWhilePolling) {
    players->tra["Spotify"] = "A|B|1";
    std::atomic<bool> xong = false;
    std::thread may([&] {
        while (!xong) nhac.lenh("next");
    });
    for (int i = 0; i < 200; ++i) {
        bayGio += 5s;
        nhac.doc();
    }
    xong = true;
    may.join();
    EXPECT_TRUE(nhac.hienTai());
}

}  // namespace

#include "measure/Nhac.h"
#include "support/FakeMusicPlayers.h"
#include "support/SyncWait.h"

#include <QJsonDocument>
#include <gtest/gtest.h>

namespace {

using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;
using testsupport::spinUntil;
using testsupport::syncWait;

struct NhacTest : ::testing::Test {
    std::shared_ptr<FakeMusicPlayers> players = std::make_shared<FakeMusicPlayers>();
    Clock::time_point bayGio = Clock::time_point(1000h);
    Nhac nhac{players, [this] { return bayGio; }};

    void TearDown() override { players->gate.mo(); }

    void docLai() {
        bayGio += 5s;
        syncWait(nhac.doc());
    }
};

// The one-line answer of a player driven by a script.
TEST(MusicTrack, ScriptReplyForm) {
    struct Ca {
        QString tra;
        std::optional<MusicTrack> bai;
    };
    const Ca cacCa[] = {
        {"Song|Artist|1", MusicTrack{"Song", "Artist", true}},
        {"Song||0", MusicTrack{"Song", "", false}},
        {"Song|Artist|yes", MusicTrack{"Song", "Artist", false}},
        {"|Artist|1", std::nullopt},
        {"A|B", std::nullopt},
        {"A|B|C|D", std::nullopt},
        {"LOI", std::nullopt},
    };
    for (const auto& c : cacCa) EXPECT_EQ(MusicTrack::fromScriptReply(c.tra), c.bai) << c.tra.toStdString();
}

TEST_F(NhacTest, MusicIsAskedFirstAndAFailingPlayerIsPassedOver) {
    players->tracks["Music"] = MusicTrack{"Cham", "Ca Si", false};
    players->tracks["Spotify"] = MusicTrack{"Nhanh", "Khac", true};
    syncWait(nhac.doc());
    EXPECT_EQ(nhac.hienTai(), (Nhac::Bai{"Cham", "Ca Si", false, "Music"}));

    players->tracks["Music"] = std::nullopt;
    docLai();
    EXPECT_EQ(nhac.hienTai(), (Nhac::Bai{"Nhanh", "Khac", true, "Spotify"}));

    // Players gone: the track goes too.
    players->tracks.clear();
    docLai();
    EXPECT_FALSE(nhac.hienTai());
    EXPECT_FALSE(nhac.json());
}

// Title and artist arrive apart, so a "|" in either is shown as it is.
TEST_F(NhacTest, ABarInTheTitleOrArtistIsKept) {
    players->tracks["Spotify"] = MusicTrack{"Intro | Live", "AC|DC", true};
    syncWait(nhac.doc());
    EXPECT_EQ(nhac.hienTai(), (Nhac::Bai{"Intro | Live", "AC|DC", true, "Spotify"}));
    EXPECT_EQ(nhac.json()->value("ten").toString(), QStringLiteral("Intro | Live"));
}

TEST_F(NhacTest, PollsAtMostEveryFiveSecondsButNotLateForAnEarlyTimer) {
    players->tracks["Spotify"] = MusicTrack{"A", "B", true};
    syncWait(nhac.doc());
    ASSERT_EQ(players->trackQuestions, 1);

    players->tracks["Spotify"] = MusicTrack{"C", "D", true};
    bayGio += 3s;
    syncWait(nhac.doc());
    EXPECT_EQ(players->trackQuestions, 1);
    EXPECT_EQ(nhac.hienTai()->ten, "A");

    // Five ticks of a timer that fires a little early still make a poll.
    bayGio += 1990ms;
    syncWait(nhac.doc());
    EXPECT_EQ(players->trackQuestions, 2);
    EXPECT_EQ(nhac.hienTai()->ten, "C");

    docLai();
    EXPECT_EQ(players->trackQuestions, 3);
}

TEST_F(NhacTest, CommandGoesToTheTracksPlayer) {
    EXPECT_FALSE(syncWait(nhac.lenh("next")));
    EXPECT_TRUE(players->sent.isEmpty());

    players->tracks["Spotify"] = MusicTrack{"A", "B", true};
    syncWait(nhac.doc());
    struct Ca {
        QString lenh;
        MusicPlayers::Command viec;
    };
    const Ca cacCa[] = {{"next", MusicPlayers::Command::Next},
                        {"prev", MusicPlayers::Command::Previous},
                        {"stop", MusicPlayers::Command::PlayPause},
                        {"", MusicPlayers::Command::PlayPause}};
    for (const auto& c : cacCa) {
        players->sent.clear();
        EXPECT_TRUE(syncWait(nhac.lenh(c.lenh)));
        ASSERT_EQ(players->sent.size(), 1);
        EXPECT_EQ(players->sent[0], qMakePair(QStringLiteral("Spotify"), c.viec));
    }
    players->commandsWork["Spotify"] = false;
    EXPECT_FALSE(syncWait(nhac.lenh("next")));
}

TEST_F(NhacTest, JsonHasABooleanPlayingFlag) {
    players->tracks["Music"] = MusicTrack{"Song", "Artist", true};
    syncWait(nhac.doc());
    const auto j = nhac.json();
    ASSERT_TRUE(j);
    EXPECT_EQ(QJsonDocument(*j).toJson(QJsonDocument::Compact), R"({"caSi":"Artist","dangPhat":true,"ten":"Song"})");
}

// A player that does not answer holds a worker, not the caller: the caller's thread goes on, a
// poll due meanwhile is not started a second time, and the answer lands once it comes.
TEST_F(NhacTest, AHungPlayerHoldsNeitherTheCallerNorASecondPoll) {
    players->tracks["Spotify"] = MusicTrack{"A", "B", true};
    players->gate.dong();
    QCoro::Task<void> dau = nhac.doc();
    ASSERT_TRUE(spinUntil([&] { return players->gate.dangCho == 1; }));
    EXPECT_FALSE(nhac.hienTai());

    docLai();  // ends at once: the first poll still runs
    EXPECT_EQ(players->gate.dangCho, 1);
    EXPECT_EQ(players->trackQuestions, 0);

    players->gate.mo();
    syncWait(std::move(dau));
    EXPECT_EQ(nhac.hienTai(), (Nhac::Bai{"A", "B", true, "Spotify"}));
    docLai();
    EXPECT_EQ(players->trackQuestions, 2);
}

// The poll and the command keep what they need: their owner may go while the player is silent.
TEST_F(NhacTest, OwnerMayGoWhileAPlayerIsSilent) {
    players->tracks["Spotify"] = MusicTrack{"A", "B", true};
    auto n = std::make_unique<Nhac>(players);
    syncWait(n->doc());
    players->gate.dong();
    QCoro::Task<bool> lenh = n->lenh("next");
    QCoro::Task<void> doc = std::make_unique<Nhac>(players)->doc();
    ASSERT_TRUE(spinUntil([&] { return players->gate.dangCho == 2; }));
    n.reset();
    players->gate.mo();
    EXPECT_TRUE(syncWait(std::move(lenh)));
    syncWait(std::move(doc));
    EXPECT_EQ(players->sent.size(), 1);
}

}  // namespace

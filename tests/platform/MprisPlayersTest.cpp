#include "platform/linux/MprisPlayers.h"
#include "support/FakeMprisPlayer.h"
#include "support/SyncWait.h"

#include <QDBusConnection>
#include <gtest/gtest.h>

#include <thread>

namespace {

// How long a fake player may take to answer on a loaded machine; the program's own 300 ms is
// what a hung player meets, below.
constexpr int answerMs = 30000;

TEST(MprisPlayers, NothingRunning) {
    ASSERT_TRUE(QDBusConnection::sessionBus().isConnected());
    MprisPlayers p;
    EXPECT_FALSE(p.isRunning("Spotify"));
    EXPECT_FALSE(p.isRunning("Music"));
    EXPECT_FALSE(p.currentTrack("Music"));
    EXPECT_FALSE(p.send("Spotify", MusicPlayers::Command::Next));
}

TEST(MprisPlayers, SpotifyAndAnyOtherPlayerAsMusic) {
    FakeMprisPlayer spotify("spotify");
    FakeMprisPlayer other("vlc");
    FakeMprisPlayer proxy("playerctld");
    ASSERT_TRUE(spotify.ok() && other.ok() && proxy.ok());
    // Title and artist travel apart, so a "|" in either is kept.
    spotify.setTrack("Live | Acoustic", {"A", "B|C"}, "Playing");
    other.setTrack("Other", {}, "Paused");
    proxy.setTrack("Song", {"A", "B"}, "Playing");

    MprisPlayers p({}, answerMs);
    EXPECT_TRUE(p.isRunning("Spotify"));
    EXPECT_TRUE(p.isRunning("Music"));
    EXPECT_EQ(p.currentTrack("Spotify"), (MusicTrack{"Live | Acoustic", "A, B|C", true}));
    EXPECT_EQ(p.currentTrack("Music"), (MusicTrack{"Other", "", false}));

    // A player without a current track cannot answer.
    other.setTrack("", {}, "Stopped");
    EXPECT_FALSE(p.currentTrack("Music"));
}

TEST(MprisPlayers, APlayerWithNothingToPlayDoesNotHideTheOneThatPlays) {
    FakeMprisPlayer browser("chromium.instance42");
    FakeMprisPlayer music("rhythmbox");
    ASSERT_TRUE(browser.ok() && music.ok());
    music.setTrack("Song", {"A"}, "Playing");

    MprisPlayers p({}, answerMs);
    EXPECT_EQ(p.currentTrack("Music"), (MusicTrack{"Song", "A", true}));
    EXPECT_TRUE(p.send("Music", MusicPlayers::Command::Next));
    EXPECT_EQ(music.calls(), (QStringList{"Next"}));
    EXPECT_TRUE(browser.calls().isEmpty());
}

TEST(MprisPlayers, CommandsReachTheRightPlayerFromAnyThread) {
    FakeMprisPlayer spotify("spotify");
    FakeMprisPlayer other("mpd");
    ASSERT_TRUE(spotify.ok() && other.ok());
    MprisPlayers p({}, answerMs);
    bool sent[3] = {};
    std::thread worker([&] {
        sent[0] = p.send("Spotify", MusicPlayers::Command::Next);
        sent[1] = p.send("Spotify", MusicPlayers::Command::PlayPause);
        sent[2] = p.send("Music", MusicPlayers::Command::Previous);
    });
    worker.join();
    EXPECT_TRUE(sent[0] && sent[1] && sent[2]);
    EXPECT_EQ(spotify.calls(), (QStringList{"Next", "PlayPause"}));
    EXPECT_EQ(other.calls(), (QStringList{"Previous"}));
}

// Players that start or quit after the first poll are seen at the polls after the bus has told of
// them, without the whole list being asked for again.
TEST(MprisPlayers, PlayersThatComeAndGoAreSeen) {
    MprisPlayers p({}, answerMs);
    EXPECT_FALSE(p.isRunning("Spotify"));
    {
        FakeMprisPlayer spotify("spotify");
        ASSERT_TRUE(spotify.ok());
        spotify.setTrack("Song", {"A"}, "Playing");
        ASSERT_TRUE(testsupport::spinUntil([&] { return p.isRunning("Spotify"); }));
        EXPECT_EQ(p.currentTrack("Spotify"), (MusicTrack{"Song", "A", true}));
        EXPECT_FALSE(p.isRunning("Music"));
    }
    ASSERT_TRUE(testsupport::spinUntil([&] { return !p.isRunning("Spotify"); }));
}

TEST(MprisPlayers, AHungPlayerIsGivenUp) {
    FakeMprisPlayer spotify("spotify");
    ASSERT_TRUE(spotify.ok());
    spotify.setTrack("Song", {"A"}, "Playing");
    spotify.hang(1500);
    MprisPlayers p;
    EXPECT_FALSE(p.currentTrack("Spotify"));
    EXPECT_FALSE(p.send("Spotify", MusicPlayers::Command::Next));
}

}  // namespace

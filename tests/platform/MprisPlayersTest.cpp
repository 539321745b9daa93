#include "platform/linux/MprisPlayers.h"
#include "support/FakeMprisPlayer.h"

#include <QDBusConnection>
#include <gtest/gtest.h>

#include <thread>

namespace {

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
    FakeMprisPlayer khac("vlc");
    FakeMprisPlayer proxy("playerctld");
    ASSERT_TRUE(spotify.ok() && khac.ok() && proxy.ok());
    // Title and artist travel apart, so a "|" in either is kept.
    spotify.datBai("Live | Acoustic", {"A", "B|C"}, "Playing");
    khac.datBai("Other", {}, "Paused");
    proxy.datBai("Song", {"A", "B"}, "Playing");

    MprisPlayers p;
    EXPECT_TRUE(p.isRunning("Spotify"));
    EXPECT_TRUE(p.isRunning("Music"));
    EXPECT_EQ(p.currentTrack("Spotify"), (MusicTrack{"Live | Acoustic", "A, B|C", true}));
    EXPECT_EQ(p.currentTrack("Music"), (MusicTrack{"Other", "", false}));

    // A player without a current track cannot answer.
    khac.datBai("", {}, "Stopped");
    EXPECT_FALSE(p.currentTrack("Music"));
}

TEST(MprisPlayers, APlayerWithNothingToPlayDoesNotHideTheOneThatPlays) {
    FakeMprisPlayer trinhDuyet("chromium.instance42");
    FakeMprisPlayer nhac("rhythmbox");
    ASSERT_TRUE(trinhDuyet.ok() && nhac.ok());
    nhac.datBai("Song", {"A"}, "Playing");

    MprisPlayers p;
    EXPECT_EQ(p.currentTrack("Music"), (MusicTrack{"Song", "A", true}));
    EXPECT_TRUE(p.send("Music", MusicPlayers::Command::Next));
    EXPECT_EQ(nhac.goi(), (QStringList{"Next"}));
    EXPECT_TRUE(trinhDuyet.goi().isEmpty());
}

TEST(MprisPlayers, CommandsReachTheRightPlayerFromAnyThread) {
    FakeMprisPlayer spotify("spotify");
    FakeMprisPlayer khac("mpd");
    ASSERT_TRUE(spotify.ok() && khac.ok());
    MprisPlayers p;
    bool ketQua[3] = {};
    std::thread may([&] {
        ketQua[0] = p.send("Spotify", MusicPlayers::Command::Next);
        ketQua[1] = p.send("Spotify", MusicPlayers::Command::PlayPause);
        ketQua[2] = p.send("Music", MusicPlayers::Command::Previous);
    });
    may.join();
    EXPECT_TRUE(ketQua[0] && ketQua[1] && ketQua[2]);
    EXPECT_EQ(spotify.goi(), (QStringList{"Next", "PlayPause"}));
    EXPECT_EQ(khac.goi(), (QStringList{"Previous"}));
}

TEST(MprisPlayers, AHungPlayerIsGivenUp) {
    FakeMprisPlayer spotify("spotify");
    ASSERT_TRUE(spotify.ok());
    spotify.datBai("Song", {"A"}, "Playing");
    spotify.treo(1500);
    MprisPlayers p;
    EXPECT_FALSE(p.currentTrack("Spotify"));
    EXPECT_FALSE(p.send("Spotify", MusicPlayers::Command::Next));
}

}  // namespace

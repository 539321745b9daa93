/*
 * Checks how Game recognises the application in front as a game and follows it as one run. quet()
 * looks at the applications on a worker and answers whether the run changed; dangChoi() and json()
 * show the result. The fixture shares its fake application list with the Game, so a test edits the
 * list between polls, and a gate in the fake can hold a look midway. The last test applies the
 * same rules to the Linux application layer on a fake /proc.
 */
#include "measure/Game.h"
#include "support/FakeRunningApps.h"
#include "support/SyncWait.h"

#include <QJsonDocument>
#include <gtest/gtest.h>

namespace {

using testsupport::spinUntil;
using testsupport::syncWait;

// The local name is the same for all, so a test can tell whether a run took its name from there.
// Display and bundle name are left alone.
RunningApp ungDung(qint32 pid, QString id, QString duong, std::optional<QString> loai = std::nullopt) {
    RunningApp a;
    a.pid = pid;
    a.bundleId = std::move(id);
    a.bundlePath = std::move(duong);
    a.localizedName = QStringLiteral("Ten Ban Dia");
    a.category = std::move(loai);
    return a;
}

struct GameTest : ::testing::Test {
    std::shared_ptr<FakeRunningApps> apps = std::make_shared<FakeRunningApps>();
    QDateTime luc = QDateTime(QDate(2026, 3, 1), QTime(12, 30, 45, 678), Qt::UTC);
    // Declared after apps and luc because members are initialised in that order and game is built
    // from apps. The clock reads luc through the fixture.
    Game game{apps, [this] { return luc; }};

    // Lets a held look finish if a test stopped early with the gate closed; otherwise its worker
    // would go on waiting.
    void TearDown() override { apps->gate.mo(); }

    void truoc(const RunningApp& a) {
        apps->apps.append(a);
        apps->front = a.pid;
    }
};

TEST_F(GameTest, KnownIdentifierStartsANamedRun) {
    truoc(ungDung(42, "com.valvesoftware.cs2", "/Applications/Counter-Strike 2.app"));
    EXPECT_TRUE(syncWait(game.quet()));
    ASSERT_TRUE(game.dangChoi());
    // The name comes from the identifier, not from the local name. The run keeps the 678 ms of the
    // clock, while the JSON time is cut to whole seconds.
    EXPECT_EQ(*game.dangChoi(), (Game::Phien{"Counter-Strike 2", "Counter-Strike 2.app", luc, 42}));
    const auto j = game.json();
    ASSERT_TRUE(j);
    EXPECT_EQ(*j,
              (QJsonObject{
                  {"ten", "Counter-Strike 2"}, {"exe", "Counter-Strike 2.app"}, {"batDau", "2026-03-01T12:30:45Z"}}));
}

TEST_F(GameTest, RecognisesByCategoryOrInstallPlace) {
    // The category needs the public.app-category prefix and a lower-case "games" ending, so
    // "Games" alone fails. The steamapps/common folder matches in either case. An empty identifier
    // or path rules the application out, even when the other one matches.
    struct Ca {
        QString id, duong;
        std::optional<QString> loai;
        bool laGame;
    };
    const Ca cacCa[] = {
        {"x.rpg", "/opt/rpg", "public.app-category.role-playing-games", true},
        {"x.g", "/opt/g", "public.app-category.games", true},
        {"x.bare", "/opt/bare", "Games", false},
        {"x.case", "/opt/case", "public.app-category.Games", false},
        {"x.steam", "/home/u/.local/share/Steam/SteamApps/common/Foo/foo", std::nullopt, true},
        {"x.epic", "C:\\Program Files\\Epic Games\\Foo\\Foo.exe", std::nullopt, true},
        {"x.cx", "/Users/u/Applications/CrossOver/Foo.app", std::nullopt, true},
        {"x.tool", "/usr/bin/gedit", "public.app-category.productivity", false},
        {"", "/home/u/steamapps/common/NoId/noid", std::nullopt, false},
        {"com.valvesoftware.cs2", "", std::nullopt, false},
    };
    qint32 pid = 100;
    for (const auto& c : cacCa) {
        // Each row gets its own list and Game, since a run still alive would keep the next row's
        // application from starting one.
        auto apps2 = std::make_shared<FakeRunningApps>();
        Game g(apps2);
        apps2->apps.append(ungDung(++pid, c.id, c.duong, c.loai));
        apps2->front = pid;
        EXPECT_EQ(syncWait(g.quet()), c.laGame) << c.id.toStdString();
        EXPECT_EQ(g.dangChoi().has_value(), c.laGame) << c.id.toStdString();
    }
}

TEST_F(GameTest, NameComesFromDisplayNameThenBundleNameThenLocalNameThenFile) {
    auto a = ungDung(7, "x.y", "/srv/steamapps/common/Foo/foo.bin");
    a.displayName = "Hien Thi";
    a.bundleName = "Goi";
    struct Ca {
        bool hien, goi, banDia;
        QString ten;
    };
    const Ca cacCa[] = {{true, true, true, "Hien Thi"},
                        {false, true, true, "Goi"},
                        {false, false, true, "Ten Ban Dia"},
                        {false, false, false, "foo.bin"}};
    for (const auto& c : cacCa) {
        auto b = a;
        if (!c.hien) b.displayName.reset();
        if (!c.goi) b.bundleName.reset();
        // The local name is a plain string, so empty stands for absent; with all three names gone
        // the file name foo.bin is left.
        if (!c.banDia) b.localizedName.clear();
        auto apps2 = std::make_shared<FakeRunningApps>();
        apps2->apps = {b};
        apps2->front = 7;
        Game g(apps2);
        syncWait(g.quet());
        ASSERT_TRUE(g.dangChoi());
        EXPECT_EQ(g.dangChoi()->ten, c.ten);
    }
}

TEST_F(GameTest, RunOutlastsFocusAndEndsWhenTheProcessGoes) {
    truoc(ungDung(42, "com.larian.bg3", "/games/Baldur's Gate 3.app"));
    ASSERT_TRUE(syncWait(game.quet()));
    // False although the game still runs: the answer reports a change, not a state.
    EXPECT_FALSE(syncWait(game.quet()));

    // Another game in front does not replace the run while the first one lives.
    truoc(ungDung(43, "com.mojang.minecraft", "/games/Minecraft.app"));
    EXPECT_FALSE(syncWait(game.quet()));
    EXPECT_EQ(game.dangChoi()->pid, 42);

    // The first quits while the second is in front: one poll ends one run and starts the other.
    apps->apps.removeFirst();
    EXPECT_TRUE(syncWait(game.quet()));
    EXPECT_EQ(game.dangChoi()->ten, "Minecraft");

    // Terminated counts as gone; with nothing in front the poll only reports the end.
    apps->apps.first().terminated = true;
    apps->front.reset();
    EXPECT_TRUE(syncWait(game.quet()));
    EXPECT_FALSE(game.dangChoi());
    EXPECT_FALSE(game.json());
    EXPECT_FALSE(syncWait(game.quet()));
}

// Looking at the applications can block; it holds a worker, not the caller. A poll asked for
// meanwhile does nothing, and the Game may go before the look ends.
TEST_F(GameTest, ASlowLookHoldsNeitherTheCallerNorASecondPoll) {
    truoc(ungDung(42, "com.valvesoftware.dota2", "/games/dota2"));
    apps->gate.dong();
    // The task starts on the call and its worker stops at the closed gate. Waiting for dangCho to
    // reach 1 makes sure the next poll really overlaps; the count stays 1 because that poll never
    // looks.
    QCoro::Task<bool> dau = game.quet();
    ASSERT_TRUE(spinUntil([&] { return apps->gate.dangCho == 1; }));
    EXPECT_FALSE(syncWait(game.quet()));
    EXPECT_EQ(apps->gate.dangCho, 1);
    apps->gate.mo();
    EXPECT_TRUE(syncWait(std::move(dau)));
    EXPECT_EQ(game.dangChoi()->ten, "Dota 2");

    apps->gate.dong();
    auto g = std::make_unique<Game>(apps);
    QCoro::Task<bool> moi = g->quet();
    ASSERT_TRUE(spinUntil([&] { return apps->gate.dangCho == 1; }));
    // The Game goes while its worker is held. The task must still end and report the run it found,
    // so it cannot rely on the destroyed object.
    g.reset();
    apps->gate.mo();
    EXPECT_TRUE(syncWait(std::move(moi)));
}

}  // namespace

#include "platform/linux/LinuxRunningApps.h"
#include "support/FakeSysTree.h"

#include <QFile>

namespace {

// The Linux application layer and the game rules together, on a fake /proc.
TEST(GameLinux, ProtonAndDesktopGamesInFrontStartRuns) {
    FakeSysTree t;
    t.write("apps/org.supertuxproject.SuperTux.desktop",
            "[Desktop Entry]\nType=Application\nName=SuperTux\nExec=supertux2\nCategories=Game;\n");
    const auto process = [&](int pid, const QByteArray& cmdline, const QString& exe) {
        const QString d = "proc/" + QString::number(pid);
        t.write(d + "/stat", QByteArray::number(pid) + " (x) S 1");
        t.write(d + "/cmdline", cmdline);
        QFile::link(exe, t.root() + "/" + d + "/exe");
    };
    // The exe link names Wine's loader, so the game can only be known from the command line. The
    // length is passed because a plain C string would end before the NUL that closes the argument.
    process(10, QByteArray("/home/u/.steam/steam/steamapps/common/Elden Ring/Game/eldenring.exe\0", 69),
            "/opt/proton/wine64-preloader");
    process(11, QByteArray("supertux2\0", 10), "/usr/games/supertux2");
    process(12, QByteArray("gedit\0", 6), "/usr/bin/gedit");

    // The window probe captures this by reference, so each assignment below changes what is in
    // front for the shared apps.
    std::optional<ActiveWindow> cuaSo;
    auto apps = std::make_shared<LinuxRunningApps>(
        LinuxRunningApps::Options{t.root() + "/proc", {t.root() + "/apps"}, [&] { return cuaSo; }});
    struct Ca {
        int pid;
        std::optional<Game::Phien> phien;
    };
    const QDateTime luc(QDate(2026, 1, 2), QTime(3, 4, 5), Qt::UTC);
    // For the Proton game the name is the file name without .exe; for SuperTux it comes from the
    // desktop entry whose Exec matches the command.
    const Ca cacCa[] = {{10, Game::Phien{"eldenring", "eldenring.exe", luc, 10}},
                        {11, Game::Phien{"SuperTux", "supertux2", luc, 11}},
                        {12, std::nullopt}};
    for (const auto& c : cacCa) {
        Game g(apps, [&] { return luc; });
        cuaSo = ActiveWindow{c.pid, {}, {}};
        EXPECT_EQ(syncWait(g.quet()), c.phien.has_value()) << c.pid;
        EXPECT_EQ(g.dangChoi(), c.phien) << c.pid;
    }
    // No X11 window at all: no game, nothing fails.
    cuaSo.reset();
    Game g(apps);
    EXPECT_FALSE(syncWait(g.quet()));
}

}  // namespace

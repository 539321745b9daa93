/*
 * Checks how processes are turned into apps, against a made-up tree holding a proc folder and two
 * application folders. Each test first writes processes and desktop entries through the fixture,
 * then asks by pid, by identifier or for the frontmost app, and compares names, paths and
 * categories. The frontmost app comes from the active window the fixture holds, whose pid leads
 * back into the same proc files. The quit check at the end is different: it signals a real child
 * process.
 */
#include "platform/linux/LinuxRunningApps.h"
#include "support/FakeSysTree.h"

#include <QFile>
#include <QProcess>
#include <gtest/gtest.h>

namespace {

struct LinuxRunningAppsTest : ::testing::Test {
    // Must stay declared before apps, whose options are built from t.root(); members are
    // initialised in the order they are declared.
    FakeSysTree t;
    // The lambda given to apps reads this through the fixture at each call, so a test can switch
    // windows without building apps again.
    std::optional<ActiveWindow> activeWindow;
    LinuxRunningApps apps{LinuxRunningApps::Options{
        t.root() + "/proc", {t.root() + "/a1", t.root() + "/a2"}, [this] { return activeWindow; }}};

    // Writes the files of one process. The exe link is left out when exe is empty, which stands
    // for a process whose executable cannot be read.
    void process(int pid, const QByteArray& comm, const QByteArray& cmdline, const QString& exe, char state = 'S') {
        const QString d = "proc/" + QString::number(pid);
        // The command sits in parentheses and is written as given, so it may itself hold spaces or
        // parentheses; the state letter follows the last closing one.
        t.write(d + "/stat", QByteArray::number(pid) + " (" + comm + ") " + state + " 1 1 1 0 -1");
        t.write(d + "/cmdline", cmdline);
        t.write(d + "/comm", comm + "\n");
        // A symbolic link may point at nothing, so the target can be a program this machine lacks,
        // or a path ending in " (deleted)".
        if (!exe.isEmpty()) QFile::link(exe, t.root() + "/" + d + "/exe");
    }
    void desktop(const QString& folder, const QString& id, const QByteArray& content) {
        t.write(folder + "/" + id + ".desktop", "[Desktop Entry]\nType=Application\n" + content);
    }
};

TEST_F(LinuxRunningAppsTest, MapsProcessesToDesktopEntries) {
    // The file name without .desktop is the identifier expected below. Utility has no matching
    // category, so the case expects none, while Game further down becomes
    // public.app-category.games.
    desktop("a1", "org.gnome.TextEditor", "Name=Text Editor\nExec=gnome-text-editor %U\nCategories=GNOME;Utility;\n");
    // The quoted command has a space in its path and starts a script, not the program that ends up
    // running. What ties process 200 to this entry is StartupWMClass, equal to the window class in
    // its case.
    desktop("a2", "org.supertuxproject.SuperTux",
            "Name=SuperTux\nExec=\"/opt/super tux/run.sh\"\nStartupWMClass=supertux2\nCategories=Game;ArcadeGame;\n");
    desktop("a2", "com.mojang.minecraft", "Name=Minecraft\nExec=/usr/bin/flatpak run com.mojang.minecraft\n");
    // The program here is nestedapp, behind env and a variable assignment. The subfolder becomes
    // part of the identifier with a dash: sub/nested gives sub-nested.
    desktop("a1", "sub/nested", "Name=Nested\nExec=env FOO=1 nestedapp\n");
    // Linux cuts the command name to 15 characters, so gnome-text-editor shows up as
    // gnome-text-edit and cannot be compared with Exec as it stands. The byte array needs its
    // explicit length, or it would end at the first NUL between the arguments.
    process(100, "gnome-text-edit", QByteArray("gnome-text-editor\0/tmp/a.txt\0", 30), "/usr/bin/gnome-text-editor");
    process(200, "supertux2", QByteArray("/opt/super tux/supertux2\0", 25), "/opt/super tux/supertux2");
    process(300, "java", QByteArray("/app/bin/java\0-jar\0", 19), "/app/jre/bin/java");
    // Nothing in process 300's command or executable names the game. The scope in its cgroup does:
    // app-flatpak-, the identifier, then a dash and a number. The expected path is still that of
    // the java executable.
    t.write("proc/300/cgroup",
            "0::/user.slice/user-1000.slice/user@1000.service/app.slice/app-flatpak-com.mojang.minecraft-4242.scope\n");
    process(400, "nestedapp", QByteArray("nestedapp\0", 10), "/usr/bin/nestedapp");
    // Updated on disk while running.
    process(401, "gnome-text-edit", QByteArray("/usr/bin/gnome-text-editor\0", 27),
            "/usr/bin/gnome-text-editor (deleted)");

    struct Case {
        int pid;
        QString wmClass, id, path, name;
        std::optional<QString> category;
    };
    const Case cases[] = {
        {100, "", "org.gnome.TextEditor", "/usr/bin/gnome-text-editor", "Text Editor", std::nullopt},
        {200, "supertux2", "org.supertuxproject.SuperTux", "/opt/super tux/supertux2", "SuperTux",
         "public.app-category.games"},
        {300, "", "com.mojang.minecraft", "/app/jre/bin/java", "Minecraft", std::nullopt},
        {400, "", "sub-nested", "/usr/bin/nestedapp", "Nested", std::nullopt},
        {401, "", "org.gnome.TextEditor", "/usr/bin/gnome-text-editor", "Text Editor", std::nullopt},
    };
    for (const auto& c : cases) {
        // The class goes in twice, lower-cased and as written. It is empty in all cases but
        // SuperTux, so the others have to be matched by pid alone.
        activeWindow = ActiveWindow{c.pid, c.wmClass.toLower(), c.wmClass};
        const auto a = apps.frontmost();
        ASSERT_TRUE(a) << c.pid;
        EXPECT_EQ(a->pid, c.pid);
        EXPECT_EQ(a->bundleId, c.id) << c.pid;
        EXPECT_EQ(a->bundlePath, c.path) << c.pid;
        EXPECT_EQ(a->displayName, c.name) << c.pid;
        EXPECT_EQ(a->localizedName, c.name) << c.pid;
        EXPECT_EQ(a->category, c.category) << c.pid;
        EXPECT_FALSE(a->terminated);
    }
}

// The executable link names the Wine loader in both processes, so the identity has to come from
// the first argument, be it a Windows path with backslashes or a Unix one.
TEST_F(LinuxRunningAppsTest, WineAndProtonProgramsAreKnownByTheirExe) {
    process(500, "Foo.exe", QByteArray("C:\\Program Files\\Epic Games\\Foo\\Foo.exe\0", 41),
            "/usr/lib/wine/wine64-preloader");
    process(501, "Bar.exe", QByteArray("/home/u/.steam/steam/steamapps/common/Bar/Bar.EXE\0-dx12\0", 56),
            "/home/u/.steam/proton/wine64-preloader");
    const auto a = apps.byPid(500);
    ASSERT_TRUE(a);
    EXPECT_EQ(a->bundleId, "Foo.exe");
    EXPECT_EQ(a->bundlePath, "C:\\Program Files\\Epic Games\\Foo\\Foo.exe");
    // The shown name drops the .exe that the identifier keeps.
    EXPECT_EQ(a->localizedName, "Foo");
    const auto b = apps.byPid(501);
    ASSERT_TRUE(b);
    // The extension is recognised in capitals and keeps its spelling.
    EXPECT_EQ(b->bundleId, "Bar.EXE");
    EXPECT_EQ(b->bundlePath, "/home/u/.steam/steam/steamapps/common/Bar/Bar.EXE");
}

TEST_F(LinuxRunningAppsTest, GoneZombieAndUnknownProcesses) {
    // The stat line reads "600 (weird) Z (name) S ...". Cutting at the first closing parenthesis
    // would give state Z and report a living process as terminated; cutting at the last gives S.
    process(600, "weird) Z (name", QByteArray("x\0", 2), "/usr/bin/x");
    process(601, "dead", QByteArray(), "", 'Z');
    EXPECT_FALSE(apps.byPid(600)->terminated);
    EXPECT_TRUE(apps.byPid(601)->terminated);
    // Pid 602 has no folder in the tree. Zero and negative numbers are no process either, and all
    // three give nothing.
    EXPECT_FALSE(apps.byPid(602));
    EXPECT_FALSE(apps.byPid(0));
    EXPECT_FALSE(apps.byPid(-1));
    // No entry, no readable executable: named by its command, with no identifier to go by.
    EXPECT_EQ(apps.byPid(601)->localizedName, "dead");
    EXPECT_TRUE(apps.byPid(601)->bundlePath.isEmpty());

    // No active window has been set yet. The next check has a window but pid 0, which gives no app
    // either.
    EXPECT_FALSE(apps.frontmost());
    activeWindow = ActiveWindow{0, "x", "X"};
    EXPECT_FALSE(apps.frontmost());
}

TEST_F(LinuxRunningAppsTest, EarlierFoldersWinAndHiddenEntriesHide) {
    // The same identifier in both folders: the entry in a1 replaces the one in a2 as a whole. Its
    // missing category is not filled in with Game from the other.
    desktop("a1", "mpv", "Name=Mine\nExec=mpv\n");
    desktop("a2", "mpv", "Name=System\nExec=mpv\nCategories=Game;\n");
    // A hidden entry also blocks the a2 entry of the same name. Process 701 is still known as vlc,
    // but has no display name.
    desktop("a1", "vlc", "Name=VLC\nExec=vlc\nHidden=true\n");
    desktop("a2", "vlc", "Name=VLC System\nExec=vlc\n");
    process(700, "mpv", QByteArray("mpv\0", 4), "/usr/bin/mpv");
    process(701, "vlc", QByteArray("vlc\0", 4), "/usr/bin/vlc");
    EXPECT_EQ(apps.byPid(700)->displayName, "Mine");
    EXPECT_FALSE(apps.byPid(700)->category);
    EXPECT_EQ(apps.byPid(701)->bundleId, "vlc");
    EXPECT_FALSE(apps.byPid(701)->displayName);
}

TEST_F(LinuxRunningAppsTest, FindsByIdentifierAndAsksToQuit) {
    desktop("a1", "app.velmora.tevrik-agent", "Name=Tevrik\nExec=/opt/tevrik/agent\n");
    process(800, "agent", QByteArray("/opt/tevrik/agent\0", 18), "/opt/tevrik/agent");
    // Runs the same command as 800 but is a zombie, so the search must leave it out.
    process(801, "agent", QByteArray("/opt/tevrik/agent\0", 18), "/opt/tevrik/agent", 'Z');
    process(802, "other", QByteArray("other\0", 6), "/usr/bin/other");
    // A runner shared with other programs names only the processes that run the entry's command.
    desktop("a1", "tevrik-agent", "Name=Tevrik\nExec=python3 /opt/tevrik/agent.py --tray %U\n");
    // Matches the entry's whole command, with the %U placeholder dropped. Process 804 runs another
    // script with the same interpreter, and 805 lacks --tray, so neither belongs to the entry.
    process(803, "python3", QByteArray("python3\0/opt/tevrik/agent.py\0--tray\0", 36), "/usr/bin/python3.11");
    process(804, "python3", QByteArray("/usr/bin/python3\0/home/u/tool.py\0", 33), "/usr/bin/python3.11");
    process(805, "python3", QByteArray("python3\0/opt/tevrik/agent.py\0", 29), "/usr/bin/python3.11");
    const auto found = apps.withBundleId("app.velmora.tevrik-agent");
    ASSERT_EQ(found.size(), 1);
    EXPECT_EQ(found[0].pid, 800);
    const auto py = apps.withBundleId("tevrik-agent");
    ASSERT_EQ(py.size(), 1);
    EXPECT_EQ(py[0].pid, 803);
    // Some processes have no identifier, so an empty one must not be taken as a search for them.
    EXPECT_TRUE(apps.withBundleId("").isEmpty());

    // A real child is needed because the signal goes to a real pid; the made-up tree knows nothing
    // of it.
    QProcess sleeper;
    sleeper.start("sleep", {"30"});
    ASSERT_TRUE(sleeper.waitForStarted());
    EXPECT_TRUE(apps.terminate(static_cast<qint32>(sleeper.processId())));
    ASSERT_TRUE(sleeper.waitForFinished(10000));
    // QProcess reports death by a signal as CrashExit. The wait of 10 seconds is shorter than the
    // 30 of sleep, so a normal end cannot be mistaken for it.
    EXPECT_EQ(sleeper.exitStatus(), QProcess::CrashExit);
    // To kill(), 0 means the caller's own process group and -1 every process it may signal, so
    // both have to be refused before any signal is sent.
    EXPECT_FALSE(apps.terminate(0));
    EXPECT_FALSE(apps.terminate(-1));
}

}  // namespace

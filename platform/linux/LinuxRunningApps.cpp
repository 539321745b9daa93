#include "platform/linux/LinuxRunningApps.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QSet>
#include <QStandardPaths>

#include <csignal>
#include <sys/types.h>

namespace {

// Desktop entries change rarely; reading them on every poll would be wasted work.
constexpr qint64 entriesLifeMs = 30000;

QByteArray readFile(const QString& path, qint64 limit = 1 << 20) {
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly)) return {};
    return f.read(limit);
}

QString fileName(const QString& path) {
    QString p = path;
    p.replace(QLatin1Char('\\'), QLatin1Char('/'));
    return p.mid(p.lastIndexOf(QLatin1Char('/')) + 1);
}

// The words of an Exec value, without quotes, from the program on (an "env VAR=..." prefix
// skipped).
QStringList execWords(const QString& exec) {
    QStringList words;
    QString word;
    bool inQuotes = false, inWord = false;
    for (qsizetype i = 0; i < exec.size(); ++i) {
        const QChar c = exec[i];
        if (inQuotes) {
            if (c == QLatin1Char('\\') && i + 1 < exec.size())
                word += exec[++i];
            else if (c == QLatin1Char('"'))
                inQuotes = false;
            else
                word += c;
        } else if (c == QLatin1Char('"')) {
            inQuotes = inWord = true;
        } else if (c.isSpace()) {
            if (inWord) words << word;
            word.clear();
            inWord = false;
        } else {
            word += c;
            inWord = true;
        }
    }
    if (inWord) words << word;
    qsizetype i = 0;
    if (i < words.size() && fileName(words[i]) == QLatin1String("env")) {
        ++i;
        while (i < words.size() && words[i].contains(QLatin1Char('='))) ++i;
    }
    return words.mid(i);
}

// Whether a process runs the command of an Exec value: the same program, and every fixed
// argument among its own (field codes such as %U stand for anything). A shared runner
// ("python3 script", "flatpak run id", "steam steam://...") thus names only its own processes.
bool runsCommand(const QStringList& command, const QString& exeName, const QString& argv0,
                 const QList<QByteArray>& args) {
    if (command.isEmpty()) return false;
    const QString program = fileName(command.first());
    if (program.isEmpty() || (program != exeName && program != argv0)) return false;
    QStringList own;
    for (qsizetype i = 1; i < args.size(); ++i) own << QString::fromUtf8(args[i]);
    for (qsizetype i = 1; i < command.size(); ++i)
        if (!command[i].contains(QLatin1Char('%')) && !own.contains(command[i])) return false;
    return true;
}

std::optional<LinuxRunningApps::DesktopEntry> readDesktopEntry(const QString& path, const QString& id) {
    const QStringList lines = QString::fromUtf8(readFile(path)).split(QLatin1Char('\n'));
    LinuxRunningApps::DesktopEntry m;
    m.id = id;
    bool inGroup = false, isApplication = false, hidden = false;
    for (const QString& d0 : lines) {
        const QString d = d0.trimmed();
        if (d.isEmpty() || d.startsWith(QLatin1Char('#'))) continue;
        if (d.startsWith(QLatin1Char('['))) {
            inGroup = d == QLatin1String("[Desktop Entry]");
            continue;
        }
        if (!inGroup) continue;
        const qsizetype eq = d.indexOf(QLatin1Char('='));
        if (eq <= 0) continue;
        const QString key = d.left(eq).trimmed();
        const QString value = d.mid(eq + 1).trimmed();
        if (key == QLatin1String("Type"))
            isApplication = value == QLatin1String("Application");
        else if (key == QLatin1String("Name"))
            m.name = value;
        else if (key == QLatin1String("Exec"))
            m.command = execWords(value);
        else if (key == QLatin1String("StartupWMClass"))
            m.wmClass = value;
        else if (key == QLatin1String("Categories"))
            m.categories = value.split(QLatin1Char(';'), Qt::SkipEmptyParts);
        else if (key == QLatin1String("Hidden"))
            hidden = value == QLatin1String("true");
    }
    if (!isApplication || hidden) return std::nullopt;
    return m;
}

// "app-flatpak-<id>-<n>.scope" in the cgroup path, else FLATPAK_ID in the environment.
QString flatpakId(const QString& procDir) {
    static const QRegularExpression re(QStringLiteral("app-flatpak-(.+)-\\d+\\.scope"));
    const auto m = re.match(QString::fromUtf8(readFile(procDir + "/cgroup")));
    if (m.hasMatch()) return m.captured(1);
    for (const QByteArray& variable : readFile(procDir + "/environ").split('\0'))
        if (variable.startsWith("FLATPAK_ID=")) return QString::fromUtf8(variable.mid(11));
    return {};
}

// The desktop entry of a process: by its Flatpak id, then by the active window's class, then
// by its command line, unless it is a Windows program (which no entry's command runs).
const LinuxRunningApps::DesktopEntry* findEntry(const QList<LinuxRunningApps::DesktopEntry>& all,
                                                const QString& flatpak, const ActiveWindow* activeWindow,
                                                bool windowsProgram, const QString& exe, const QString& argv0,
                                                const QList<QByteArray>& args) {
    if (!flatpak.isEmpty())
        for (const auto& m : all)
            if (m.id == flatpak) return &m;
    if (activeWindow && !activeWindow->wmClass.isEmpty()) {
        for (const auto& m : all)
            if (!m.wmClass.isEmpty() && (m.wmClass.compare(activeWindow->wmClass, Qt::CaseInsensitive) == 0 ||
                                         m.wmClass.compare(activeWindow->wmInstance, Qt::CaseInsensitive) == 0))
                return &m;
        for (const auto& m : all)
            if (m.id.compare(activeWindow->wmClass, Qt::CaseInsensitive) == 0) return &m;
    }
    if (windowsProgram) return nullptr;
    const QString exeName = fileName(exe);
    for (const auto& m : all)
        if (runsCommand(m.command, exeName, argv0, args)) return &m;
    return nullptr;
}

}  // namespace

LinuxRunningApps::LinuxRunningApps() : LinuxRunningApps(Options{}) {
    x11_ = std::make_shared<X11ActiveWindow>();
    options_.applicationFolders = xdgApplicationFolders();
    options_.activeWindow = [x = x11_] { return x->get(); };
}

LinuxRunningApps::LinuxRunningApps(Options options) : options_(std::move(options)) {}

LinuxRunningApps::~LinuxRunningApps() = default;

QStringList LinuxRunningApps::xdgApplicationFolders() {
    return QStandardPaths::standardLocations(QStandardPaths::ApplicationsLocation);
}

const QList<LinuxRunningApps::DesktopEntry>& LinuxRunningApps::entries() {
    if (entriesRead_.isValid() && entriesRead_.elapsed() < entriesLifeMs) return entries_;
    entries_.clear();
    QSet<QString> seen;
    for (const QString& folder : options_.applicationFolders) {
        QDirIterator it(folder, {QStringLiteral("*.desktop")}, QDir::Files, QDirIterator::Subdirectories);
        while (it.hasNext()) {
            const QString path = it.next();
            QString id = QDir(folder).relativeFilePath(path);
            id.chop(8);
            id.replace(QLatin1Char('/'), QLatin1Char('-'));
            // An earlier folder's entry hides a later one with the same id, hidden or not.
            if (seen.contains(id)) continue;
            seen.insert(id);
            if (auto m = readDesktopEntry(path, id)) entries_.append(std::move(*m));
        }
    }
    entriesRead_.start();
    return entries_;
}

std::optional<RunningApp> LinuxRunningApps::describe(qint32 pid, const ActiveWindow* activeWindow) {
    if (pid <= 0) return std::nullopt;
    const QString procDir = options_.proc + "/" + QString::number(pid);
    const QByteArray stat = readFile(procDir + "/stat", 4096);
    if (stat.isEmpty()) return std::nullopt;

    RunningApp app;
    app.pid = pid;
    // The state follows the last ')' (the command name may hold anything).
    const qsizetype closing = stat.lastIndexOf(')');
    const QByteArray rest = closing >= 0 ? stat.mid(closing + 1).trimmed() : QByteArray();
    app.terminated = rest.startsWith('Z') || rest.startsWith('X');

    QString exe = QFileInfo(procDir + "/exe").symLinkTarget();
    // A program replaced on disk while it runs (an update) still is the same program.
    if (exe.endsWith(QLatin1String(" (deleted)"))) exe.chop(10);
    const QList<QByteArray> args = readFile(procDir + "/cmdline").split('\0');
    QString windows;
    for (const QByteArray& t : args) {
        const QString s = QString::fromUtf8(t);
        if (s.endsWith(QLatin1String(".exe"), Qt::CaseInsensitive)) {
            windows = s;
            break;
        }
    }
    const QString flatpak = flatpakId(procDir);
    const QString argv0 = fileName(QString::fromUtf8(args.value(0)));

    const DesktopEntry* entry = findEntry(entries(), flatpak, activeWindow, !windows.isEmpty(), exe, argv0, args);

    if (!windows.isEmpty()) {
        app.bundlePath = windows;
        const QString name = fileName(windows);
        app.bundleId = name;
        app.localizedName = name.left(name.size() - 4);
    } else {
        app.bundlePath = exe;
        app.bundleId = !flatpak.isEmpty() ? flatpak : fileName(exe);
        app.localizedName = fileName(exe);
    }
    if (app.localizedName.isEmpty()) app.localizedName = QString::fromUtf8(readFile(procDir + "/comm", 256)).trimmed();
    if (entry) {
        if (flatpak.isEmpty() && windows.isEmpty()) app.bundleId = entry->id;
        if (!entry->name.isEmpty()) {
            app.displayName = entry->name;
            app.localizedName = entry->name;
        }
        if (entry->categories.contains(QLatin1String("Game")))
            app.category = QStringLiteral("public.app-category.games");
    }
    return app;
}

std::optional<RunningApp> LinuxRunningApps::frontmost() {
    const std::lock_guard lock(mutex_);
    if (!options_.activeWindow) return std::nullopt;
    const auto activeWindow = options_.activeWindow();
    if (!activeWindow) return std::nullopt;
    return describe(activeWindow->pid, &*activeWindow);
}

std::optional<RunningApp> LinuxRunningApps::byPid(qint32 pid) {
    const std::lock_guard lock(mutex_);
    return describe(pid, nullptr);
}

QList<RunningApp> LinuxRunningApps::withBundleId(const QString& bundleId) {
    QList<RunningApp> result;
    if (bundleId.isEmpty()) return result;
    const std::lock_guard lock(mutex_);
    const QStringList names = QDir(options_.proc).entryList(QDir::Dirs | QDir::NoDotAndDotDot);
    for (const QString& t : names) {
        bool isNumber = false;
        const int pid = t.toInt(&isNumber);
        if (!isNumber) continue;
        auto app = describe(pid, nullptr);
        if (app && !app->terminated && app->bundleId == bundleId) result.append(std::move(*app));
    }
    return result;
}

bool LinuxRunningApps::terminate(qint32 pid) {
    // 0 and negative ids would signal whole process groups.
    if (pid <= 0) return false;
    return ::kill(pid, SIGTERM) == 0;
}

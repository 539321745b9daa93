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
constexpr qint64 mucSongMs = 30000;

QByteArray docTep(const QString& duong, qint64 toiDa = 1 << 20) {
    QFile f(duong);
    if (!f.open(QIODevice::ReadOnly)) return {};
    return f.read(toiDa);
}

QString tenTep(const QString& duong) {
    QString p = duong;
    p.replace(QLatin1Char('\\'), QLatin1Char('/'));
    return p.mid(p.lastIndexOf(QLatin1Char('/')) + 1);
}

// The words of an Exec value, without quotes, from the program on (an "env VAR=..." prefix
// skipped).
QStringList lenhExec(const QString& exec) {
    QStringList tu;
    QString hien;
    bool trongNhay = false, coTu = false;
    for (qsizetype i = 0; i < exec.size(); ++i) {
        const QChar c = exec[i];
        if (trongNhay) {
            if (c == QLatin1Char('\\') && i + 1 < exec.size()) hien += exec[++i];
            else if (c == QLatin1Char('"')) trongNhay = false;
            else hien += c;
        } else if (c == QLatin1Char('"')) {
            trongNhay = coTu = true;
        } else if (c.isSpace()) {
            if (coTu) tu << hien;
            hien.clear();
            coTu = false;
        } else {
            hien += c;
            coTu = true;
        }
    }
    if (coTu) tu << hien;
    qsizetype i = 0;
    if (i < tu.size() && tenTep(tu[i]) == QLatin1String("env")) {
        ++i;
        while (i < tu.size() && tu[i].contains(QLatin1Char('='))) ++i;
    }
    return tu.mid(i);
}

// Whether a process runs the command of an Exec value: the same program, and every fixed
// argument among its own (field codes such as %U stand for anything). A shared runner
// ("python3 script", "flatpak run id", "steam steam://...") thus names only its own processes.
bool chayLenh(const QStringList& lenh, const QString& tenExe, const QString& argv0, const QList<QByteArray>& thamSo) {
    if (lenh.isEmpty()) return false;
    const QString dau = tenTep(lenh.first());
    if (dau.isEmpty() || (dau != tenExe && dau != argv0)) return false;
    QStringList cua;
    for (qsizetype i = 1; i < thamSo.size(); ++i) cua << QString::fromUtf8(thamSo[i]);
    for (qsizetype i = 1; i < lenh.size(); ++i)
        if (!lenh[i].contains(QLatin1Char('%')) && !cua.contains(lenh[i])) return false;
    return true;
}

std::optional<LinuxRunningApps::MucDesktop> docDesktop(const QString& duong, const QString& id) {
    const QStringList dong = QString::fromUtf8(docTep(duong)).split(QLatin1Char('\n'));
    LinuxRunningApps::MucDesktop m;
    m.id = id;
    bool nhom = false, ungDung = false, an = false;
    for (const QString& d0 : dong) {
        const QString d = d0.trimmed();
        if (d.isEmpty() || d.startsWith(QLatin1Char('#'))) continue;
        if (d.startsWith(QLatin1Char('['))) {
            nhom = d == QLatin1String("[Desktop Entry]");
            continue;
        }
        if (!nhom) continue;
        const qsizetype bang = d.indexOf(QLatin1Char('='));
        if (bang <= 0) continue;
        const QString khoa = d.left(bang).trimmed();
        const QString gt = d.mid(bang + 1).trimmed();
        if (khoa == QLatin1String("Type")) ungDung = gt == QLatin1String("Application");
        else if (khoa == QLatin1String("Name")) m.ten = gt;
        else if (khoa == QLatin1String("Exec")) m.lenh = lenhExec(gt);
        else if (khoa == QLatin1String("StartupWMClass")) m.wmClass = gt;
        else if (khoa == QLatin1String("Categories")) m.loai = gt.split(QLatin1Char(';'), Qt::SkipEmptyParts);
        else if (khoa == QLatin1String("Hidden")) an = gt == QLatin1String("true");
    }
    if (!ungDung || an) return std::nullopt;
    return m;
}

// "app-flatpak-<id>-<n>.scope" in the cgroup path, else FLATPAK_ID in the environment.
QString flatpakId(const QString& thuMuc) {
    static const QRegularExpression re(QStringLiteral("app-flatpak-(.+)-\\d+\\.scope"));
    const auto m = re.match(QString::fromUtf8(docTep(thuMuc + "/cgroup")));
    if (m.hasMatch()) return m.captured(1);
    for (const QByteArray& bien : docTep(thuMuc + "/environ").split('\0'))
        if (bien.startsWith("FLATPAK_ID=")) return QString::fromUtf8(bien.mid(11));
    return {};
}

}  // namespace

LinuxRunningApps::LinuxRunningApps() : LinuxRunningApps(Cho{}) {
    x11_ = std::make_shared<X11ActiveWindow>();
    cho_.ungDung = thuMucUngDung();
    cho_.cuaSo = [x = x11_] { return x->get(); };
}

LinuxRunningApps::LinuxRunningApps(Cho cho) : cho_(std::move(cho)) {}

LinuxRunningApps::~LinuxRunningApps() = default;

QStringList LinuxRunningApps::thuMucUngDung() {
    return QStandardPaths::standardLocations(QStandardPaths::ApplicationsLocation);
}

const QList<LinuxRunningApps::MucDesktop>& LinuxRunningApps::docMuc() {
    if (mucDoc_.isValid() && mucDoc_.elapsed() < mucSongMs) return muc_;
    muc_.clear();
    QSet<QString> daCo;
    for (const QString& goc : cho_.ungDung) {
        QDirIterator it(goc, {QStringLiteral("*.desktop")}, QDir::Files, QDirIterator::Subdirectories);
        while (it.hasNext()) {
            const QString duong = it.next();
            QString id = QDir(goc).relativeFilePath(duong);
            id.chop(8);
            id.replace(QLatin1Char('/'), QLatin1Char('-'));
            // An earlier folder's entry hides a later one with the same id, hidden or not.
            if (daCo.contains(id)) continue;
            daCo.insert(id);
            if (auto m = docDesktop(duong, id)) muc_.append(std::move(*m));
        }
    }
    mucDoc_.start();
    return muc_;
}

std::optional<RunningApp> LinuxRunningApps::moTa(qint32 pid, const ActiveWindow* cuaSo) {
    if (pid <= 0) return std::nullopt;
    const QString thuMuc = cho_.proc + "/" + QString::number(pid);
    const QByteArray stat = docTep(thuMuc + "/stat", 4096);
    if (stat.isEmpty()) return std::nullopt;

    RunningApp app;
    app.pid = pid;
    // The state follows the last ')' (the command name may hold anything).
    const qsizetype dong = stat.lastIndexOf(')');
    const QByteArray sau = dong >= 0 ? stat.mid(dong + 1).trimmed() : QByteArray();
    app.terminated = sau.startsWith('Z') || sau.startsWith('X');

    QString exe = QFileInfo(thuMuc + "/exe").symLinkTarget();
    // A program replaced on disk while it runs (an update) still is the same program.
    if (exe.endsWith(QLatin1String(" (deleted)"))) exe.chop(10);
    const QList<QByteArray> thamSo = docTep(thuMuc + "/cmdline").split('\0');
    QString windows;
    for (const QByteArray& t : thamSo) {
        const QString s = QString::fromUtf8(t);
        if (s.endsWith(QLatin1String(".exe"), Qt::CaseInsensitive)) {
            windows = s;
            break;
        }
    }
    const QString flatpak = flatpakId(thuMuc);
    const QString argv0 = tenTep(QString::fromUtf8(thamSo.value(0)));

    const MucDesktop* muc = nullptr;
    const auto& tatCa = docMuc();
    if (!flatpak.isEmpty())
        for (const auto& m : tatCa)
            if (m.id == flatpak) { muc = &m; break; }
    if (!muc && cuaSo && !cuaSo->wmClass.isEmpty()) {
        for (const auto& m : tatCa)
            if (!m.wmClass.isEmpty() && (m.wmClass.compare(cuaSo->wmClass, Qt::CaseInsensitive) == 0
                                         || m.wmClass.compare(cuaSo->wmInstance, Qt::CaseInsensitive) == 0)) { muc = &m; break; }
        if (!muc)
            for (const auto& m : tatCa)
                if (m.id.compare(cuaSo->wmClass, Qt::CaseInsensitive) == 0) { muc = &m; break; }
    }
    if (!muc && windows.isEmpty()) {
        const QString tenExe = tenTep(exe);
        for (const auto& m : tatCa)
            if (chayLenh(m.lenh, tenExe, argv0, thamSo)) { muc = &m; break; }
    }

    if (!windows.isEmpty()) {
        app.bundlePath = windows;
        const QString ten = tenTep(windows);
        app.bundleId = ten;
        app.localizedName = ten.left(ten.size() - 4);
    } else {
        app.bundlePath = exe;
        app.bundleId = !flatpak.isEmpty() ? flatpak : tenTep(exe);
        app.localizedName = tenTep(exe);
    }
    if (app.localizedName.isEmpty()) app.localizedName = QString::fromUtf8(docTep(thuMuc + "/comm", 256)).trimmed();
    if (muc) {
        if (flatpak.isEmpty() && windows.isEmpty()) app.bundleId = muc->id;
        if (!muc->ten.isEmpty()) {
            app.displayName = muc->ten;
            app.localizedName = muc->ten;
        }
        if (muc->loai.contains(QLatin1String("Game"))) app.category = QStringLiteral("public.app-category.games");
    }
    return app;
}

std::optional<RunningApp> LinuxRunningApps::frontmost() {
    const std::lock_guard khoa(khoa_);
    if (!cho_.cuaSo) return std::nullopt;
    const auto cuaSo = cho_.cuaSo();
    if (!cuaSo) return std::nullopt;
    return moTa(cuaSo->pid, &*cuaSo);
}

std::optional<RunningApp> LinuxRunningApps::byPid(qint32 pid) {
    const std::lock_guard khoa(khoa_);
    return moTa(pid, nullptr);
}

QList<RunningApp> LinuxRunningApps::withBundleId(const QString& bundleId) {
    QList<RunningApp> kq;
    if (bundleId.isEmpty()) return kq;
    const std::lock_guard khoa(khoa_);
    const QStringList ten = QDir(cho_.proc).entryList(QDir::Dirs | QDir::NoDotAndDotDot);
    for (const QString& t : ten) {
        bool so = false;
        const int pid = t.toInt(&so);
        if (!so) continue;
        auto app = moTa(pid, nullptr);
        if (app && !app->terminated && app->bundleId == bundleId) kq.append(std::move(*app));
    }
    return kq;
}

bool LinuxRunningApps::terminate(qint32 pid) {
    // 0 and negative ids would signal whole process groups.
    if (pid <= 0) return false;
    return ::kill(pid, SIGTERM) == 0;
}

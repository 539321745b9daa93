/*
 * Turns an address into a command line and starts it detached. Inside a sandbox open hands the
 * address to Qt; elsewhere command lists handlers in order of preference, from the kind of address
 * and the environment, and takes the first one installed. The environment is read again on each
 * call, while the search folders stay as the constructor set them. A failure ends as a logged
 * warning, and the caller is told nothing.
 */
#include "platform/linux/DesktopUrlOpener.h"

#include "platform/DetachedProcess.h"
#include "platform/Log.h"

#include <QDesktopServices>
#include <QFileInfo>
#include <QStandardPaths>

namespace {

// The desktop as Qt names it: the first of XDG_CURRENT_DESKTOP, else the older variables.
QByteArray desktopName() {
    const QByteArray current = qgetenv("XDG_CURRENT_DESKTOP").toUpper();
    // Only the first entry counts: "ubuntu:GNOME" gives UBUNTU, which matches neither desktop in
    // command, and the older variables are not consulted.
    if (!current.isEmpty()) return current.split(':').first();
    if (!qEnvironmentVariableIsEmpty("KDE_FULL_SESSION")) return QByteArrayLiteral("KDE");
    if (!qEnvironmentVariableIsEmpty("GNOME_DESKTOP_SESSION_ID")) return QByteArrayLiteral("GNOME");
    const QByteArray session = qgetenv("DESKTOP_SESSION").toLower();
    if (session == "kde" || session == "plasma") return QByteArrayLiteral("KDE");
    if (session == "gnome") return QByteArrayLiteral("GNOME");
    return {};
}

bool sandboxed() {
    return QFileInfo::exists(QStringLiteral("/.flatpak-info")) || qEnvironmentVariableIsSet("SNAP");
}

}  // namespace

DesktopUrlOpener::DesktopUrlOpener(const QString& searchPath)
    : paths_(searchPath.isEmpty() ? QStringList() : searchPath.split(QLatin1Char(':'), Qt::SkipEmptyParts)) {}

QStringList DesktopUrlOpener::command(const QUrl& url) const {
    // Files and mail go to the desktop's opener, everything else to a browser.
    const bool web = !url.isLocalFile() && url.scheme() != QLatin1String("mailto");
    // When xdg-open is installed the later candidates are never reached; they matter only without
    // it.
    QList<QStringList> candidates{{QStringLiteral("xdg-open")}};
    if (web) {
        QString browser = qEnvironmentVariable("DEFAULT_BROWSER");
        if (browser.isEmpty()) browser = qEnvironmentVariable("BROWSER");
        if (!browser.isEmpty()) candidates.append({browser});
    }
    const QByteArray desktop = desktopName();
    if (desktop == "KDE")
        candidates += {{QStringLiteral("kde-open5")},
                       {QStringLiteral("kde-open")},
                       {QStringLiteral("kfmclient"), QStringLiteral("exec")}};
    else if (desktop == "GNOME")
        candidates.append({QStringLiteral("gnome-open")});
    if (web)
        for (const char* b : {"google-chrome", "firefox", "mozilla", "opera"})
            candidates.append({QString::fromLatin1(b)});
    // Each candidate is copied because its first word is replaced by the path found. With only
    // kfmclient present on KDE, the result is its full path, "exec", then the encoded address as
    // one argument.
    for (QStringList c : candidates) {
        const QString path = QStandardPaths::findExecutable(c.first(), paths_);
        if (path.isEmpty()) continue;
        c.first() = path;
        c.append(QString::fromUtf8(url.toEncoded()));
        return c;
    }
    return {};
}

void DesktopUrlOpener::open(const QUrl& url) {
    if (sandboxed()) {
        QDesktopServices::openUrl(url);
        return;
    }
    QStringList c = command(url);
    if (c.isEmpty()) {
        qCWarning(logPlatform) << "No handler to open" << url.scheme() << "addresses";
        return;
    }
    const QString program = c.takeFirst();
    const QString failed = DetachedProcess::start(program, c);
    if (!failed.isEmpty()) qCWarning(logPlatform) << "Opening an address failed:" << failed;
}

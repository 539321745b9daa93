/*
 * Switches start at login on and off by writing or removing one desktop entry, and reads the state
 * back from that file. No flag is held in memory, so changes made to the file elsewhere show in
 * the next enabled() call. Writing and reading both build the command with execFor(), and the
 * entry counts as on only if its Exec value matches that text exactly. A change to the quoting
 * therefore makes entries written before it read as off.
 */
#include "platform/linux/XdgLoginItem.h"

#include "platform/Log.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QSaveFile>
#include <QStandardPaths>

XdgLoginItem::XdgLoginItem(QString program, QString folder, QString fileName)
    : program_(program.isEmpty() ? QCoreApplication::applicationFilePath() : std::move(program)),
      folder_(folder.isEmpty() ? QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation) + "/autostart"
                               : std::move(folder)),
      fileName_(std::move(fileName)) {}

QString XdgLoginItem::path() const {
    return folder_ + "/" + fileName_;
}

QString XdgLoginItem::execFor(const QString& program) {
    // A relative path is refused, since what it means would depend on the directory the session
    // starts from.
    if (!program.startsWith(QLatin1Char('/'))) return {};
    // Always quoted: inside quotes only " ` $ \ need a backslash. A path cannot carry a line
    // break or other control character into a one-line value.
    QString quoted = QStringLiteral("\"");
    for (const QChar c : program) {
        if (c.unicode() < 0x20 || c.unicode() == 0x7F) return {};
        if (c == QLatin1Char('"') || c == QLatin1Char('`') || c == QLatin1Char('$') || c == QLatin1Char('\\'))
            quoted += QLatin1Char('\\');
        quoted += c;
    }
    quoted += QLatin1Char('"');
    // A literal % is doubled (field codes); then the string escape doubles every backslash,
    // since readers undo it before they undo the quoting.
    quoted.replace(QLatin1String("%"), QLatin1String("%%"));
    // The path /opt/a$b is "/opt/a\$b" after quoting and "/opt/a\\$b" here. This must follow the
    // loop, or the backslashes added there would stay single.
    quoted.replace(QLatin1String("\\"), QLatin1String("\\\\"));
    return quoted;
}

bool XdgLoginItem::setEnabled(bool on) {
    if (!on) {
        // Already absent counts as success, so switching off twice is fine.
        return !QFile::exists(path()) || QFile::remove(path());
    }
    const QString exec = execFor(program_);
    // Returns before the folder or the file is touched, so an existing entry stays as it was.
    if (exec.isEmpty()) return false;
    if (!QDir().mkpath(folder_)) return false;
    // Writes go to a temporary file that takes the entry's place only in commit(); a failure
    // before that leaves the old entry whole.
    QSaveFile f(path());
    if (!f.open(QIODevice::WriteOnly)) {
        qCWarning(logPlatform) << "Login item: cannot write" << path() << f.errorString();
        return false;
    }
    const QString content = QStringLiteral(
                                "[Desktop Entry]\n"
                                "Type=Application\n"
                                "Name=Quorvel\n"
                                "Exec=") +
                            exec +
                            QStringLiteral(
                                "\n"
                                "Terminal=false\n"
                                "X-GNOME-Autostart-enabled=true\n");
    f.write(content.toUtf8());
    // commit() also fails if an earlier write did, so the result of write() needs no check of its
    // own.
    if (f.commit()) return true;
    qCWarning(logPlatform) << "Login item: cannot write" << path() << f.errorString();
    return false;
}

bool XdgLoginItem::enabled() {
    QFile f(path());
    if (!f.open(QIODevice::ReadOnly)) return false;
    const QList<QByteArray> lines = f.readAll().split('\n');
    // An entry left behind by a copy of the program that has since moved starts nothing.
    bool ours = false;
    // Empty when the program's path cannot be expressed; the test on Exec below then keeps an
    // empty Exec line from matching.
    const QByteArray exec = execFor(program_).toUtf8();
    bool inGroup = false;
    for (const QByteArray& d0 : lines) {
        const QByteArray d = d0.trimmed();
        if (d.startsWith('[')) {
            // Keys count only inside the main group; a desktop action's group may have an Exec of
            // its own.
            inGroup = d == "[Desktop Entry]";
            continue;
        }
        if (!inGroup) continue;
        const QByteArray key = d.left(d.indexOf('=')).trimmed();
        const QByteArray value = d.mid(d.indexOf('=') + 1).trimmed();
        // Either switch turns the entry off at once, whatever Exec says and wherever it stands in
        // the group.
        if ((key == "Hidden" && value == "true") || (key == "X-GNOME-Autostart-enabled" && value == "false"))
            return false;
        // If Exec is repeated, the last one decides.
        if (key == "Exec") ours = !exec.isEmpty() && value == exec;
    }
    return ours;
}

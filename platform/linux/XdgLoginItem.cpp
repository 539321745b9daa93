#include "platform/linux/XdgLoginItem.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QSaveFile>
#include <QStandardPaths>

XdgLoginItem::XdgLoginItem(QString chuongTrinh, QString thuMuc, QString tenTep)
    : chuongTrinh_(chuongTrinh.isEmpty() ? QCoreApplication::applicationFilePath() : std::move(chuongTrinh)),
      thuMuc_(thuMuc.isEmpty() ? QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation) + "/autostart"
                               : std::move(thuMuc)),
      tenTep_(std::move(tenTep)) {}

QString XdgLoginItem::tep() const {
    return thuMuc_ + "/" + tenTep_;
}

QString XdgLoginItem::execCho(const QString& chuongTrinh) {
    if (!chuongTrinh.startsWith(QLatin1Char('/'))) return {};
    // Always quoted: inside quotes only " ` $ \ need a backslash. A path cannot carry a line
    // break or other control character into a one-line value.
    QString trich = QStringLiteral("\"");
    for (const QChar c : chuongTrinh) {
        if (c.unicode() < 0x20 || c.unicode() == 0x7F) return {};
        if (c == QLatin1Char('"') || c == QLatin1Char('`') || c == QLatin1Char('$') || c == QLatin1Char('\\'))
            trich += QLatin1Char('\\');
        trich += c;
    }
    trich += QLatin1Char('"');
    // A literal % is doubled (field codes); then the string escape doubles every backslash,
    // since readers undo it before they undo the quoting.
    trich.replace(QLatin1String("%"), QLatin1String("%%"));
    trich.replace(QLatin1String("\\"), QLatin1String("\\\\"));
    return trich;
}

bool XdgLoginItem::setEnabled(bool on) {
    if (!on) {
        return !QFile::exists(tep()) || QFile::remove(tep());
    }
    const QString exec = execCho(chuongTrinh_);
    if (exec.isEmpty()) return false;
    if (!QDir().mkpath(thuMuc_)) return false;
    QSaveFile f(tep());
    if (!f.open(QIODevice::WriteOnly)) return false;
    const QString noiDung = QStringLiteral("[Desktop Entry]\n"
                                           "Type=Application\n"
                                           "Name=Quorvel\n"
                                           "Exec=") + exec + QStringLiteral("\n"
                                           "Terminal=false\n"
                                           "X-GNOME-Autostart-enabled=true\n");
    f.write(noiDung.toUtf8());
    return f.commit();
}

bool XdgLoginItem::enabled() {
    QFile f(tep());
    if (!f.open(QIODevice::ReadOnly)) return false;
    const QList<QByteArray> dong = f.readAll().split('\n');
    // An entry left behind by a copy of the program that has since moved starts nothing.
    bool cuaMinh = false;
    const QByteArray exec = execCho(chuongTrinh_).toUtf8();
    bool nhom = false;
    for (const QByteArray& d0 : dong) {
        const QByteArray d = d0.trimmed();
        if (d.startsWith('[')) {
            nhom = d == "[Desktop Entry]";
            continue;
        }
        if (!nhom) continue;
        const QByteArray khoa = d.left(d.indexOf('=')).trimmed();
        const QByteArray gt = d.mid(d.indexOf('=') + 1).trimmed();
        if ((khoa == "Hidden" && gt == "true") || (khoa == "X-GNOME-Autostart-enabled" && gt == "false")) return false;
        if (khoa == "Exec") cuaMinh = !exec.isEmpty() && gt == exec;
    }
    return cuaMinh;
}

#pragma once
// Runs the real program in a capture or self-test mode, several runs at once, each in a home of
// its own, with the service, the translation hosts and the local display server kept away from
// anything real. The caller's event loop turns while the runs go, so fake servers in the test
// answer them.
#include "support/QtPrinters.h"
#include "support/SyncWait.h"
#include "support/UnreachableUrl.h"

#include <QDir>
#include <QFile>
#include <QImage>
#include <QProcess>
#include <QTemporaryDir>

#include <memory>
#include <ostream>
#include <vector>

namespace chupthu {

struct Lan {
    QStringList args;
    // The service's base address; nothing listens there by default.
    QString dichVu = QString::fromLatin1(testsupport::unreachableUrl);
    // Results.
    int ma = -1;
    QString ra;
    QString loi;

    std::unique_ptr<QTemporaryDir> nha = std::make_unique<QTemporaryDir>();

    QString thuMuc() const { return nha->path(); }
    // The program's own folder in this run's home.
    QString thuMucQuorvel() const {
        const QString p = nha->path() + QStringLiteral("/.local/share/Quorvel");
        QDir().mkpath(p);
        return p;
    }
    QString duong(const QString& ten) const { return nha->path() + QLatin1Char('/') + ten; }
};

inline QProcessEnvironment moiTruong(const Lan& l) {
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    const QString h = l.nha->path();
    env.insert(QStringLiteral("HOME"), h);
    env.insert(QStringLiteral("XDG_CONFIG_HOME"), h + QStringLiteral("/.config"));
    env.insert(QStringLiteral("XDG_DATA_HOME"), h + QStringLiteral("/.local/share"));
    env.insert(QStringLiteral("XDG_CACHE_HOME"), h + QStringLiteral("/.cache"));
    env.insert(QStringLiteral("XDG_STATE_HOME"), h + QStringLiteral("/.local/state"));
    env.insert(QStringLiteral("BRISNEL_TEVRIK_URL"), l.dichVu);
    env.insert(QStringLiteral("QUORVEL_WEB_CONG"), QStringLiteral("0"));
    // The system's language rule is not what these runs check.
    env.insert(QStringLiteral("LANGUAGE"), QStringLiteral("vi"));
    env.remove(QStringLiteral("QT_QPA_PLATFORM"));
    env.remove(QStringLiteral("DISPLAY"));
    env.remove(QStringLiteral("WAYLAND_DISPLAY"));
    return env;
}

// Runs every `lan`, at most `songSong` at a time, until all have ended or `hanMs` has passed;
// false on time-out (the runs still going are killed).
inline bool chay(const QList<Lan*>& ds, int songSong = 4, int hanMs = 270000) {
    QList<std::shared_ptr<QProcess>> dangChay;
    qsizetype tiep = 0;
    const auto batDau = [&] {
        while (tiep < ds.size() && dangChay.size() < songSong) {
            Lan* l = ds.at(tiep++);
            auto p = std::make_shared<QProcess>();
            p->setProcessEnvironment(moiTruong(*l));
            p->setWorkingDirectory(l->thuMuc());
            QObject::connect(p.get(), &QProcess::finished, p.get(), [l, p = p.get()](int ma, QProcess::ExitStatus s) {
                l->ma = s == QProcess::NormalExit ? ma : -1;
                l->ra = QString::fromUtf8(p->readAllStandardOutput());
                l->loi = QString::fromUtf8(p->readAllStandardError());
            });
            p->start(QStringLiteral(QUORVEL_BIN), l->args);
            dangChay.append(p);
        }
    };
    batDau();
    const bool kip = testsupport::spinUntil(
        [&] {
            dangChay.removeIf([](const std::shared_ptr<QProcess>& p) { return p->state() == QProcess::NotRunning; });
            batDau();
            return tiep == ds.size() && dangChay.isEmpty();
        },
        hanMs);
    for (const auto& p : std::as_const(dangChay)) {
        p->kill();
        p->waitForFinished(5000);
    }
    return kip;
}

// Runs made together, kept in the order they were added.
class Nhom {
public:
    Lan& them() {
        lan_.push_back(std::make_unique<Lan>());
        ds_.append(lan_.back().get());
        return *lan_.back();
    }
    const QList<Lan*>& ds() const { return ds_; }
    Lan& operator[](qsizetype i) const { return *ds_.at(i); }

private:
    std::vector<std::unique_ptr<Lan>> lan_;
    QList<Lan*> ds_;
};

inline bool chay(const Nhom& nhom, int songSong = 4, int hanMs = 270000) {
    return chay(nhom.ds(), songSong, hanMs);
}

inline QString docFile(const QString& duong) {
    QFile f(duong);
    if (!f.open(QIODevice::ReadOnly)) return {};
    return QString::fromUtf8(f.readAll());
}

}  // namespace chupthu

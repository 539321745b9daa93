// The hub asking the maker's older display agent to quit.
#include "app/Khay.h"
#include "app/NhatKy.h"

#include "core/ViecCham.h"
#include "platform/RunningApps.h"

#include <QFuture>
#include <QPointer>
#include <QSet>
#include <QtConcurrent/QtConcurrentRun>
#include <QCoro/QCoroFuture>

QCoro::Task<void> Khay::dongTevrikAgentCu() {
    const std::shared_ptr<RunningApps> apps = pt_.ungDung;
    if (!apps) co_return;
    const QPointer<Khay> self(this);
    QFuture<bool> viec = QtConcurrent::run(ViecCham::ho(), [apps]() -> bool {
        try {
            // Known by its application identifier where the desktop tells it, else by its program name.
            QList<RunningApp> ds = apps->withBundleId(QString::fromLatin1(tevrikAgentId));
            ds += apps->withBundleId(QString::fromLatin1(tevrikAgentTen));
            QSet<qint32> daXin;
            for (const RunningApp& app : ds) {
                if (daXin.contains(app.pid)) continue;
                daXin.insert(app.pid);
                apps->terminate(app.pid);
            }
            return !ds.isEmpty();
        } catch (...) {
            qCWarning(nhatKyApp) << "Older agent: asking it to quit threw";
            return false;
        }
    });
    const bool daXin = co_await viec;
    if (!daXin || !conSong(self)) co_return;
    dat(daDongTevrikCu_, true, &Khay::daDongTevrikCuDoi);
}

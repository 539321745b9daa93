#pragma once
// An X server of the test's own, on a display it picks itself; stopped with the object.
#include <QByteArray>
#include <QProcess>
#include <QStandardPaths>
#include <QStringList>

namespace testsupport {

struct Xvfb {
    QProcess p;
    QByteArray display;

    bool batDau() {
        if (QStandardPaths::findExecutable("Xvfb").isEmpty()) return false;
        p.start("Xvfb", {"-displayfd", "1", "-nolisten", "tcp", "-screen", "0", "320x240x24"});
        if (!p.waitForStarted()) return false;
        while (!p.canReadLine())
            if (!p.waitForReadyRead(10000)) return false;
        display = ":" + p.readLine().trimmed();
        return true;
    }
    ~Xvfb() {
        p.terminate();
        p.waitForFinished(5000);
    }
};

}  // namespace testsupport

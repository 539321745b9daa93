#pragma once
// An X server of the test's own, on a display it picks itself; stopped when this goes away.
#include <QByteArray>
#include <QProcess>
#include <QStandardPaths>
#include <QStringList>

namespace testsupport {

struct Xvfb {
    QProcess p;
    QByteArray display;

    // False when there is no Xvfb or it would not start.
    bool batDau(const QString& manHinh = QStringLiteral("320x240x24")) {
        if (QStandardPaths::findExecutable("Xvfb").isEmpty()) return false;
        // Without -noreset the server starts over each time its last client leaves, and a test
        // that connects again at that moment finds it closed.
        p.start("Xvfb", {"-displayfd", "1", "-nolisten", "tcp", "-noreset", "-screen", "0", manHinh});
        if (!p.waitForStarted()) return false;
        while (!p.canReadLine())
            if (!p.waitForReadyRead(60000)) return false;
        display = ":" + p.readLine().trimmed();
        return true;
    }
    ~Xvfb() {
        p.terminate();
        p.waitForFinished(5000);
    }
};

}  // namespace testsupport

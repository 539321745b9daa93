#pragma once
// A throw-away system root (sys/, proc/, usr/) in a temporary folder for the Linux probes.
#include <QByteArray>
#include <QList>
#include <QString>
#include <QTemporaryDir>

class FakeSysTree {
public:
    FakeSysTree();

    QString root() const { return dir_.path(); }

    // Writes a file below the root, creating its folders.
    void write(const QString& relPath, const QByteArray& content);
    void remove(const QString& relPath);
    void mkdir(const QString& relPath);

    // A new hwmonN with this driver name and temp1_input.. holding the given texts; returns its path.
    QString hwmon(const QByteArray& driver, const QList<QByteArray>& inputs);
    // The same with {label, input} pairs: a tempN_label beside each input whose label is not empty.
    QString labelledHwmon(const QByteArray& driver, const QList<QPair<QByteArray, QByteArray>>& inputs);
    // sys/class/drm/cardN/device with the given files, e.g. {"gpu_busy_percent", "37\n"}.
    QString card(int n, const QList<QPair<QString, QByteArray>>& files);

    // A /proc/stat whose aggregate line has these eight counters.
    void stat(quint64 user, quint64 nice, quint64 system, quint64 idle, quint64 iowait = 0, quint64 irq = 0,
              quint64 softirq = 0, quint64 steal = 0);
    void meminfo(quint64 totalKb, quint64 availableKb);
    // sys/devices/system/memory: the block size and one memoryN folder per state ("online", "offline").
    void memoryBlocks(quint64 blockSize, const QList<QByteArray>& states);

private:
    QTemporaryDir dir_;
    int hwmons_ = 0;
};

/*
 * Builds files that look like the kernel's sys and proc entries below a temporary folder. The
 * builders for sensors, cards, processor time and memory compose paths and text and pass them to
 * write(), which creates missing folders, so they can be called in any order. Only the sensor
 * folders carry state between calls: a counter that numbers them.
 */
#include "support/FakeSysTree.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

// QTemporaryDir replaces the X's with a unique ending and deletes the folder with the object.
FakeSysTree::FakeSysTree() : dir_(QDir::tempPath() + QStringLiteral("/quorvel-sys-XXXXXX")) {}

// Truncates, so writing the same path again replaces the old content, as when a reading changes.
void FakeSysTree::write(const QString& relPath, const QByteArray& content) {
    const QString path = dir_.filePath(relPath);
    QDir().mkpath(QFileInfo(path).path());
    QFile f(path);
    if (f.open(QIODevice::WriteOnly | QIODevice::Truncate)) f.write(content);
}

void FakeSysTree::remove(const QString& relPath) {
    const QString path = dir_.filePath(relPath);
    if (QFileInfo(path).isDir())
        QDir(path).removeRecursively();
    else
        QFile::remove(path);
}

void FakeSysTree::mkdir(const QString& relPath) {
    QDir().mkpath(dir_.filePath(relPath));
}

// Folders count from hwmon0 and inputs from temp1. The input texts are written as given, without
// an added newline, so a test can also supply malformed ones.
QString FakeSysTree::hwmon(const QByteArray& driver, const QList<QByteArray>& inputs) {
    const QString folder = QStringLiteral("sys/class/hwmon/hwmon%1").arg(hwmons_++);
    write(folder + QStringLiteral("/name"), driver + '\n');
    for (int i = 0; i < inputs.size(); ++i) write(folder + QStringLiteral("/temp%1_input").arg(i + 1), inputs[i]);
    return folder;
}

QString FakeSysTree::labelledHwmon(const QByteArray& driver,
                                   const QList<QPair<QByteArray, QByteArray>>& labelledInputs) {
    QList<QByteArray> inputs;
    for (const auto& [label, input] : labelledInputs) inputs.append(input);
    // Labels use the same `i + 1` as the inputs, so they pair up: {"A", "45000"}, {"", "40000"}
    // gives temp1_input, temp2_input and only temp1_label.
    const QString folder = hwmon(driver, inputs);
    for (int i = 0; i < labelledInputs.size(); ++i)
        if (!labelledInputs[i].first.isEmpty())
            write(folder + QStringLiteral("/temp%1_label").arg(i + 1), labelledInputs[i].first + '\n');
    return folder;
}

QString FakeSysTree::card(int n, const QList<QPair<QString, QByteArray>>& files) {
    const QString device = QStringLiteral("sys/class/drm/card%1/device").arg(n);
    // Made first so that a card without files still has its device folder.
    mkdir(device);
    for (const auto& [name, content] : files) write(device + u'/' + name, content);
    return device;
}

void FakeSysTree::stat(quint64 user, quint64 nice, quint64 system, quint64 idle, quint64 iowait, quint64 irq,
                       quint64 softirq, quint64 steal) {
    QByteArray line = "cpu ";
    // Together with the space in "cpu " this gives the double space of the real aggregate line:
    // stat(100, 0, 50, 850) starts "cpu  100 0 50 850 0 0 0 0". The cpu0 line is fixed and does
    // not add up to it.
    for (quint64 v : {user, nice, system, idle, iowait, irq, softirq, steal}) line += ' ' + QByteArray::number(v);
    write(QStringLiteral("proc/stat"),
          line + " 0 0\ncpu0 1 2 3 4 5 6 7 8 0 0\nintr 12345 0 0\nctxt 999\nbtime 1700000000\n");
}

// MemFree and Buffers are fixed; only the total and the available amount follow the arguments.
void FakeSysTree::meminfo(quint64 totalKb, quint64 availableKb) {
    write(QStringLiteral("proc/meminfo"), "MemTotal:       " + QByteArray::number(totalKb) +
                                              " kB\nMemFree:         1000 kB\nMemAvailable:   " +
                                              QByteArray::number(availableKb) + " kB\nBuffers:          10 kB\n");
}

void FakeSysTree::memoryBlocks(quint64 blockSize, const QList<QByteArray>& states) {
    const QString folder = QStringLiteral("sys/devices/system/memory/");
    // The size is in hexadecimal without a prefix, as the kernel writes it: 134217728 becomes
    // "8000000".
    write(folder + QStringLiteral("block_size_bytes"), QByteArray::number(blockSize, 16) + '\n');
    for (int i = 0; i < states.size(); ++i) write(folder + QStringLiteral("memory%1/state").arg(i), states[i] + '\n');
}

#pragma once
// The process's memory as the kernel counts it: a field of /proc/self/status in kB, and a fresh
// start for its peak (VmHWM).
#include <QByteArray>
#include <QFile>

#include <cstring>

inline qint64 truongKb(const char* ten) {
    QFile f(QStringLiteral("/proc/self/status"));
    if (!f.open(QIODevice::ReadOnly)) return 0;
    for (const QByteArray& dong : f.readAll().split('\n'))
        if (dong.startsWith(ten))
            return dong.mid(qsizetype(std::strlen(ten))).trimmed().split(' ').value(0).toLongLong();
    return 0;
}

// The peak starts again from the memory resident now.
inline void datLaiDinh() {
    QFile f(QStringLiteral("/proc/self/clear_refs"));
    if (f.open(QIODevice::WriteOnly)) f.write("5");
}

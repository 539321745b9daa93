#pragma once
// The machine identifier from /etc/machine-id and the computer's name: the pretty host name that
// the desktop's settings write to /etc/machine-info, else the kernel's host name.
#include "platform/MachineIdentity.h"

class LinuxMachineIdentity : public MachineIdentity {
public:
    // `root` lets the files be read from another tree.
    explicit LinuxMachineIdentity(QString root = QStringLiteral("/"));
    QByteArray machineId() const override;
    QString computerName() const override;

    // The PRETTY_HOSTNAME value of a machine-info file (shell-style quoting); empty when absent.
    static QString prettyHostname(const QByteArray& machineInfo);

private:
    QString root_;
};

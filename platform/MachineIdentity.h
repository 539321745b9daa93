#pragma once
// Who this computer is: a stable machine identifier and the name its owner gave it.
#include <QByteArray>
#include <QString>

class MachineIdentity {
public:
    virtual ~MachineIdentity() = default;
    // The installation's stable identifier; empty when the system has none.
    virtual QByteArray machineId() const = 0;
    // The computer's name as its owner sees it; empty when the system gives none.
    virtual QString computerName() const = 0;
};

#pragma once
// A computer with a chosen identifier and name.
#include "platform/MachineIdentity.h"

class FakeMachineIdentity : public MachineIdentity {
public:
    QByteArray id = "3d1219c7c4c5404aaa1f6d2a48adfda4";
    QString name = QStringLiteral("Bàn của Lan");

    QByteArray machineId() const override { return id; }
    QString computerName() const override { return name; }
};

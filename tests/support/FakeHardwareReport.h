#pragma once
// Hardware reports from fixture texts: data type -> JSON text (anything, even broken).
#include "platform/HardwareReport.h"

#include <QHash>
#include <QJsonDocument>

class FakeHardwareReport : public HardwareReport {
public:
    QHash<QString, QByteArray> reports;

    QJsonObject report(const QString& dataType) override {
        return QJsonDocument::fromJson(reports.value(dataType)).object();
    }
};

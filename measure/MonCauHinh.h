#pragma once
// One hardware item, as listed by the inventory and uploaded to the service.
#include <QJsonObject>
#include <QString>

struct MonCauHinh {
    QString loai;  // "laptop", "cpu", "gpu", "mainboard", "ram", "o-cung", "man-hinh"
    QString hang;  // maker, or empty
    QString model;
    QString ghiChu;

    bool operator==(const MonCauHinh&) const = default;

    QJsonObject json() const {
        return QJsonObject{{"loai", loai}, {"hang", hang}, {"model", model}, {"ghiChu", ghiChu}};
    }
};

#pragma once
// The user's persisted settings: one small record stored as "cai-dat.json" in the program's folder.
#include <QJsonObject>
#include <QString>
#include <QStringList>

struct CaiDat {
    QString ngonNgu = QStringLiteral("auto");
    QString giaoDien = QStringLiteral("auto");
    bool dichBat = true;
    QString dichSang;
    QString bangMan;
    QString bangMau = QStringLiteral("toi");
    bool bangBat = false;
    QStringList thongBaoDaBao;

    bool operator==(const CaiDat&) const = default;

    // The settings file's location, worked out once.
    static QString file();

    // Reads the file at `duongDan` (the settings file by default). A key that is missing or of
    // the wrong type takes its default while the others are kept; a file that cannot be decoded
    // at all is renamed aside (".bad") so the next save does not destroy it.
    static CaiDat tai();
    static CaiDat tai(const QString& duongDan);
    static CaiDat tuJson(const QJsonObject& o);

    QJsonObject json() const;
    // Pretty-printed, keys sorted, written atomically; failures are ignored.
    void luu() const;
    void luu(const QString& duongDan) const;
};

/*
 * Loads and saves the settings record as JSON, tolerating damage key by key. tai reads the bytes
 * and hands a decoded object to tuJson, which starts from the defaults and overwrites what has the
 * right type; luu writes json() back atomically. A key added to one of tuJson and json must be
 * added to the other, or it is lost between runs.
 */
#include "CaiDat.h"

#include "Luat.h"
#include "NhatKy.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonParseError>
#include <QSaveFile>

namespace {

// Leaves `ra` untouched when the key is missing or mistyped; the caller's default survives that
// way.
void docChu(const QJsonObject& o, const char* khoa, QString& ra) {
    const QJsonValue v = o.value(QLatin1String(khoa));
    if (v.isString()) ra = v.toString();
}

void docBool(const QJsonObject& o, const char* khoa, bool& ra) {
    const QJsonValue v = o.value(QLatin1String(khoa));
    if (v.isBool()) ra = v.toBool();
}

void docDanhSach(const QJsonObject& o, const char* khoa, QStringList& ra) {
    const QJsonValue v = o.value(QLatin1String(khoa));
    if (!v.isArray()) return;
    // Collected apart and assigned at the end, so ["a", 1] leaves `ra` as it was instead of half
    // filled. An empty array does replace it.
    QStringList ds;
    for (const QJsonValue& muc : v.toArray()) {
        // One stray element makes the whole key mistyped: it takes its default.
        if (!muc.isString()) return;
        ds << muc.toString();
    }
    ra = ds;
}

// Keeps an undecodable file for the user instead of letting the next save replace it.
void datSangBen(const QString& duongDan) {
    const QString ben = duongDan + QStringLiteral(".bad");
    // QFile::rename does not overwrite, so an earlier .bad file has to go first; just the latest
    // one is kept.
    QFile::remove(ben);
    QFile::rename(duongDan, ben);
}

}  // namespace

QString CaiDat::file() {
    static const QString p = QDir(Luat::thuMuc()).filePath(QStringLiteral("cai-dat.json"));
    return p;
}

CaiDat CaiDat::tai() {
    return tai(file());
}

CaiDat CaiDat::tai(const QString& duongDan) {
    QFile f(duongDan);
    // A file that cannot be opened, as on a first run, gives defaults and is not renamed.
    if (!f.open(QIODevice::ReadOnly)) return CaiDat();
    const QByteArray du = f.readAll();
    // Closed before datSangBen may rename it, which some platforms refuse for an open file.
    f.close();
    QJsonParseError loi;
    const QJsonDocument doc = QJsonDocument::fromJson(du, &loi);
    // Well-formed JSON such as [1] is set aside too, since its top level is not an object.
    if (loi.error != QJsonParseError::NoError || !doc.isObject()) {
        qCWarning(nhatKyCore) << "Settings:" << duongDan << "is not a JSON object (" << loi.errorString()
                              << "); kept as .bad, defaults used";
        datSangBen(duongDan);
        return CaiDat();
    }
    return tuJson(doc.object());
}

CaiDat CaiDat::tuJson(const QJsonObject& o) {
    CaiDat c;
    docChu(o, "ngonNgu", c.ngonNgu);
    docChu(o, "giaoDien", c.giaoDien);
    docBool(o, "dichBat", c.dichBat);
    docChu(o, "dichSang", c.dichSang);
    docChu(o, "bangMan", c.bangMan);
    docChu(o, "bangMau", c.bangMau);
    docBool(o, "bangBat", c.bangBat);
    docDanhSach(o, "thongBaoDaBao", c.thongBaoDaBao);
    return c;
}

QJsonObject CaiDat::json() const {
    return QJsonObject{
        {QStringLiteral("ngonNgu"), ngonNgu},
        {QStringLiteral("giaoDien"), giaoDien},
        {QStringLiteral("dichBat"), dichBat},
        {QStringLiteral("dichSang"), dichSang},
        {QStringLiteral("bangMan"), bangMan},
        {QStringLiteral("bangMau"), bangMau},
        {QStringLiteral("bangBat"), bangBat},
        {QStringLiteral("thongBaoDaBao"), QJsonArray::fromStringList(thongBaoDaBao)},
    };
}

void CaiDat::luu() const {
    luu(file());
}

void CaiDat::luu(const QString& duongDan) const {
    // QSaveFile does not create missing folders.
    QDir().mkpath(QFileInfo(duongDan).absolutePath());
    // QJsonObject keeps its members sorted by key, so the indented text lists them in that order.
    QSaveFile f(duongDan);
    if (f.open(QIODevice::WriteOnly)) {
        // The result needs no check here: QSaveFile remembers a failed write, and commit then
        // returns false.
        f.write(QJsonDocument(json()).toJson(QJsonDocument::Indented));
        if (f.commit()) return;
    }
    qCWarning(nhatKyCore) << "Settings: cannot write" << duongDan << f.errorString();
}

#pragma once
// The language rule: every text exists in Vietnamese and English and is chosen when built.
#include <QString>
#include <QStringList>

namespace NgonNgu {

// The process-wide language setting ("auto", "vi", "en"). Written on the main thread,
// read from any thread (the local server builds one text on its own thread).
QString caiDat();
void datCaiDat(const QString& giaTri);

// The system's preferred languages, most preferred first (only the first entry matters).
// On Linux: the first entry of LANGUAGE, else LC_ALL, LC_MESSAGES, LANG ("C"/"POSIX" skipped).
QStringList ngonNguHeThong();

// Whether the first preferred system language begins with "vi" (any case).
bool heTiengViet();
bool laViet();
QString chon(const QString& vi, const QString& en);
// The same for two UTF-8 literals, as the views write their texts.
QString chon(const char* vi, const char* en);

// Tests replace the system's preferred languages; nullptr restores the system's.
void datNgonNguHeThongThu(const QStringList* danhSach);

}  // namespace NgonNgu

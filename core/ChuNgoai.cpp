#include "core/ChuNgoai.h"

#include "core/Chu.h"

#include <QList>

#include <algorithm>

namespace {

constexpr char16_t pdf = 0x202C;

// Drawn as a box or as nothing, never as what was meant.
bool dieuKhien(char16_t c) {
    return c < 0x20 || (c >= 0x7F && c <= 0x9F);
}

bool moNhung(char16_t c) {
    return c >= 0x202A && c <= 0x202E && c != pdf;  // LRE, RLE, LRO, RLO
}

bool moCoLap(char16_t c) {
    return c >= 0x2066 && c <= 0x2068;  // LRI, RLI, FSI
}

// Characters that stack on the one before them, and the invisible ones (joiners, directional
// marks) that may sit between them: a run of these has one base.
bool chongLen(char32_t c) {
    switch (QChar::category(c)) {
    case QChar::Mark_NonSpacing:
    case QChar::Mark_SpacingCombining:
    case QChar::Mark_Enclosing:
    case QChar::Other_Format: return true;
    default: return false;
    }
}

// Line breaks made one character (`ngat`), controls and halves of broken pairs dropped, and
// the marks on one base past `dauToiDa` dropped.
QString sachKyTu(const QString& s, QChar ngat) {
    QString ra;
    ra.reserve(s.size());
    // Marks kept on the current base; a dropped control in between does not end the run.
    int dau = 0;
    const auto them = [&](char32_t c) {
        if (!chongLen(c))
            dau = 0;
        else if (dau < ChuNgoai::dauToiDa)
            ++dau;
        else
            return;
        ra.append(QStringView(QChar::fromUcs4(c)));
    };
    for (qsizetype i = 0; i < s.size(); ++i) {
        const char16_t c = s.at(i).unicode();
        if (ChuNgoai::ngatDong(c)) {
            // "\r\n" is one break.
            if (c == u'\r' && i + 1 < s.size() && s.at(i + 1) == u'\n') ++i;
            them(ngat.unicode());
        } else if (c == u'\t') {
            them(u' ');
        } else if (QChar::isHighSurrogate(c)) {
            if (i + 1 < s.size() && s.at(i + 1).isLowSurrogate()) {
                them(QChar::surrogateToUcs4(c, s.at(i + 1).unicode()));
                ++i;
            }
        } else if (!dieuKhien(c) && !QChar::isLowSurrogate(c)) {
            them(c);
        }
    }
    return ra;
}

// Drops the bidirectional controls that are not closed within their paragraph (a paragraph
// ends at "\n"), and the closers that close nothing; pairs stay.
QString boCapLe(const QString& s) {
    struct Mo {
        qsizetype o;
        bool coLap;
    };
    QList<Mo> ngan;
    QList<qsizetype> bo;
    const auto hetDoan = [&] {
        for (const Mo& m : std::as_const(ngan)) bo.append(m.o);
        ngan.clear();
    };
    for (qsizetype i = 0; i < s.size(); ++i) {
        const char16_t c = s.at(i).unicode();
        if (c == u'\n') {
            hetDoan();
        } else if (moNhung(c) || moCoLap(c)) {
            ngan.append({i, moCoLap(c)});
        } else if (c == pdf) {
            // Closes the last embedding, and none outside the innermost isolate.
            if (!ngan.isEmpty() && !ngan.last().coLap)
                ngan.removeLast();
            else
                bo.append(i);
        } else if (c == ChuNgoai::pdi) {
            qsizetype k = ngan.size() - 1;
            while (k >= 0 && !ngan.at(k).coLap) --k;
            if (k < 0) {
                bo.append(i);
                continue;
            }
            // Embeddings left open inside the isolate end with it: they close nothing.
            for (qsizetype j = k + 1; j < ngan.size(); ++j) bo.append(ngan.at(j).o);
            ngan.resize(k);
        }
    }
    hetDoan();
    if (bo.isEmpty()) return s;
    std::sort(bo.begin(), bo.end());
    QString ra;
    ra.reserve(s.size());
    qsizetype tu = 0;
    for (const qsizetype o : std::as_const(bo)) {
        ra.append(QStringView(s).sliced(tu, o - tu));
        tu = o + 1;
    }
    ra.append(QStringView(s).sliced(tu));
    return ra;
}

// Shows nothing on a line of its own: white space, controls, invisible format characters.
bool trang(char16_t c) {
    return ChuNgoai::ngatDong(c) || dieuKhien(c) || QChar::isSpace(c) || QChar::category(c) == QChar::Other_Format;
}

// The text without the blank lines at its ends: what comes before the last line break of its
// leading blank run and from the first line break of its trailing one. Done before the cut, so
// a text padded with line breaks keeps its words, and the cut's "…" never stands alone on a line.
QStringView boNgatHaiDau(QStringView s) {
    qsizetype dau = 0;
    for (qsizetype i = 0; i < s.size() && trang(s.at(i).unicode()); ++i)
        if (ChuNgoai::ngatDong(s.at(i).unicode())) dau = i + 1;
    qsizetype het = s.size();
    for (qsizetype i = s.size(); i > dau && trang(s.at(i - 1).unicode()); --i)
        if (ChuNgoai::ngatDong(s.at(i - 1).unicode())) het = i - 1;
    return s.sliced(dau, het - dau);
}

bool coTheDaoChieu(const QString& s) {
    for (qsizetype i = 0; i < s.size(); ++i) {
        char32_t c = s.at(i).unicode();
        if (QChar::isHighSurrogate(c) && i + 1 < s.size() && s.at(i + 1).isLowSurrogate()) {
            c = QChar::surrogateToUcs4(s.at(i), s.at(i + 1));
            ++i;
        }
        switch (QChar::direction(c)) {
        case QChar::DirR:
        case QChar::DirAL:
        case QChar::DirAN:
        case QChar::DirLRE:
        case QChar::DirLRO:
        case QChar::DirRLE:
        case QChar::DirRLO:
        case QChar::DirPDF:
        case QChar::DirLRI:
        case QChar::DirRLI:
        case QChar::DirFSI:
        case QChar::DirPDI: return true;
        default: break;
        }
    }
    return false;
}

}  // namespace

namespace ChuNgoai {

QString ten(const QString& s, qsizetype toiDa) {
    return boCapLe(sachKyTu(Chu::catKyTu(s, toiDa), QLatin1Char(' ')));
}

QString than(const QString& s, qsizetype toiDa, qsizetype donViToiDa) {
    const QStringView giua = boNgatHaiDau(s);
    const QString cat = Chu::catKyTu(giua.size() == s.size() ? s : giua.toString(), toiDa, donViToiDa);
    return boCapLe(sachKyTu(cat, QLatin1Char('\n')));
}

QString coLap(const QString& s) {
    if (!coTheDaoChieu(s)) return s;
    return QChar(fsi) + boCapLe(s) + QChar(pdi);
}

}  // namespace ChuNgoai

#pragma once
// Texts that come from outside (the service, other programs), made fit to show before any view
// sees them: cut at a character boundary, with "…", to what a view can ever show; control
// characters dropped; line breaks made what the view expects (a space on one line, "\n" in a
// body); marks past a bound on one letter dropped; and every bidirectional control the text
// does not close itself dropped, so none of them reaches past the text's end. Each costs about
// what the kept part takes, whatever the length of the text given.
#include <QString>

namespace ChuNgoai {

// More than a one-line view shows of a name.
inline constexpr qsizetype tenToiDa = 200;
// More than any view shows of a body of several lines.
inline constexpr qsizetype thanToiDa = 2000;
// Combining marks kept on one letter; the rest are dropped. Unicode's stream-safe form allows
// 30 in a row, but 2,000 letters under 30 marks a font lacks still take over 100 ms to lay out;
// no script needs more than 10 (Vietnamese two, Tibetan's tallest stacks eight).
inline constexpr int dauToiDa = 10;

// A name shown on one line: every line break becomes a space.
QString ten(const QString& s, qsizetype toiDa = tenToiDa);
// A body: every line break becomes "\n"; the line breaks at either end are dropped, with the
// blank lines they make (the first line keeps its indent). `donViToiDa`, when given, bounds the
// code units kept too.
QString than(const QString& s, qsizetype toiDa = thanToiDa, qsizetype donViToiDa = -1);

// What `coLap` wraps a text in: the first strong isolate and its closing mark.
inline constexpr char16_t fsi = 0x2068, pdi = 0x2069;

// A line break: the newline family and the Unicode line and paragraph separators ("\r\n" is one
// break, read as a pair by whoever walks the text).
inline bool ngatDong(char16_t c) {
    switch (c) {
    case u'\n':
    case u'\r':
    case u'\v':
    case u'\f':
    case 0x85:
    case 0x2028:
    case 0x2029: return true;
    default: return false;
    }
}

// The text as a run of its own among the program's words: wrapped in FSI…PDI, with the controls
// it does not close dropped, when it holds anything that could reorder the words around it (a
// right-to-left letter or digit, a bidirectional control); any other text as it is.
QString coLap(const QString& s);

}  // namespace ChuNgoai

// Texts from outside made fit to show: cut, cleaned of controls, line breaks made the view's,
// bidirectional controls kept only where the text closes them, and set apart among the
// program's own words.
#include "core/Chu.h"
#include "core/ChuNgoai.h"
#include "NgonNguTam.h"

#include <gtest/gtest.h>

namespace {

QString u(char16_t c) {
    return QString(QChar(c));
}

const QString rlo = u(0x202E), rle = u(0x202B), pdf = u(0x202C), rli = u(0x2067), fsi = u(0x2068), pdi = u(0x2069);

}  // namespace

TEST(ChuNgoai, LineBreaksControlsAndUnclosedDirectionControls) {
    struct Ca {
        QString vao;
        QString ten;   // on one line
        QString than;  // as a body
    };
    const QList<Ca> cac{
        {QStringLiteral("Giải") + u(0x2028) + QStringLiteral("đấu"), QStringLiteral("Giải đấu"),
         QStringLiteral("Giải\nđấu")},
        {QStringLiteral("a") + u(0x2029) + QStringLiteral("b\r\nc\rd"), QStringLiteral("a b c d"),
         QStringLiteral("a\nb\nc\nd")},
        {QStringLiteral("a\tb\x01"
                        "c\x7f") +
             u(0x85) + u(0x9B) + QStringLiteral("d"),
         QStringLiteral("a bc d"), QStringLiteral("a bc\nd")},
        // A half of a surrogate pair alone draws as a box.
        {QStringLiteral("a") + u(0xD83D) + QStringLiteral("b") + u(0xDC4D), QStringLiteral("ab"), QStringLiteral("ab")},
        // An override the text never closes would reverse whatever follows it.
        {QStringLiteral("A") + rlo + QStringLiteral("GNP.exe"), QStringLiteral("AGNP.exe"), QStringLiteral("AGNP.exe")},
        // Pairs the text closes itself stay.
        {QStringLiteral("a") + rle + QStringLiteral("b") + pdf + QStringLiteral("c") + rli + QStringLiteral("d") + pdi,
         QStringLiteral("a") + rle + QStringLiteral("b") + pdf + QStringLiteral("c") + rli + QStringLiteral("d") + pdi,
         QStringLiteral("a") + rle + QStringLiteral("b") + pdf + QStringLiteral("c") + rli + QStringLiteral("d") + pdi},
        // Closers that close nothing, and an embedding left open inside an isolate.
        {pdi + QStringLiteral("a") + pdf + fsi + QStringLiteral("b") + rlo + QStringLiteral("c") + pdi,
         QStringLiteral("a") + fsi + QStringLiteral("bc") + pdi,
         QStringLiteral("a") + fsi + QStringLiteral("bc") + pdi},
        // A paragraph ends every control: one opened on the first line and closed on the next
        // pairs on one line only.
        {rle + QStringLiteral("a\nb") + pdf, rle + QStringLiteral("a b") + pdf, QStringLiteral("a\nb")},
    };
    for (const Ca& c : cac) {
        EXPECT_EQ(ChuNgoai::ten(c.vao), c.ten) << c.vao.toStdString();
        EXPECT_EQ(ChuNgoai::than(c.vao), c.than) << c.vao.toStdString();
    }
}

// A body shows no blank line above or below its words: the line breaks at its ends go, with the
// blank lines they make, however long the padding; those inside stay, each one line break.
TEST(ChuNgoai, ABodyDropsTheLineBreaksAtItsEnds) {
    const QString ls = u(0x2028), ps = u(0x2029), lrm = u(0x200E);
    struct Ca {
        QString vao;
        QString than;
    };
    const QList<Ca> cac{
        {QStringLiteral("Giải đấu mới") + ls, QStringLiteral("Giải đấu mới")},
        {QStringLiteral("\nGiải đấu mới"), QStringLiteral("Giải đấu mới")},
        {ps + QStringLiteral("\r\n Mời") + ls + QStringLiteral("bạn \r\n\t") + ls, QStringLiteral(" Mời\nbạn ")},
        // Blank lines of spaces, controls and invisible marks are blank too; a first line keeps
        // its indent, a last its words.
        {QStringLiteral(" \x01\n") + lrm + QStringLiteral("\n  a\n\nb") + QStringLiteral("\n ") + lrm +
             QStringLiteral("\n"),
         QStringLiteral("  a\n\nb")},
        {QStringLiteral("\n \n") + ls, QString()},
        {QStringLiteral("a b"), QStringLiteral("a b")},
        // Padding past the cut still goes, and the words stay.
        {QString(5000, QLatin1Char('\n')) + QStringLiteral("a") + ls.repeated(5000), QStringLiteral("a")},
    };
    for (const Ca& c : cac) EXPECT_EQ(ChuNgoai::than(c.vao), c.than) << c.vao.left(40).toStdString();
    // A name keeps its form: every line break is a space.
    EXPECT_EQ(ChuNgoai::ten(QStringLiteral("\na") + ls), QStringLiteral(" a "));
}

// A megabyte in one piece, with or without spaces, made of letters, emoji or one letter under a
// million accents, comes out as a few hundred characters, never a split pair.
TEST(ChuNgoai, LongTextsAreCutAtACharacterWithAnEllipsis) {
    const QString emoji = QString::fromUtf8("\xF0\x9F\x94\xA5");
    const QList<QString> dai{
        QString(1 << 20, QLatin1Char('x')),
        QStringLiteral("ầ").repeated(1 << 20),
        emoji.repeated(1 << 19),
        QStringLiteral("chữ dài ").repeated(1 << 17),
    };
    for (const QString& s : dai) {
        for (const auto& [cat, toiDa] :
             {std::pair{ChuNgoai::ten(s), ChuNgoai::tenToiDa}, std::pair{ChuNgoai::than(s), ChuNgoai::thanToiDa}}) {
            EXPECT_TRUE(cat.endsWith(QChar(0x2026)));
            EXPECT_LE(Chu::soKyTu(cat), toiDa + 1);
            EXPECT_LE(cat.size(), 16 * toiDa + 64 + 1);
            EXPECT_GE(cat.size(), std::min<qsizetype>(toiDa, 16 * toiDa + 64));
            for (qsizetype i = 0; i < cat.size(); ++i)
                if (cat.at(i).isHighSurrogate()) {
                    EXPECT_TRUE(i + 1 < cat.size() && cat.at(i + 1).isLowSurrogate());
                }
        }
    }
    EXPECT_EQ(ChuNgoai::ten(emoji.repeated(1 << 19)), emoji.repeated(ChuNgoai::tenToiDa) + QChar(0x2026));
    // An embedding whose close was cut off closes nothing.
    EXPECT_EQ(ChuNgoai::ten(rle + QString(500, QLatin1Char('x')) + pdf, 3), QStringLiteral("xx…"));
}

// A letter keeps at most 10 marks, however the pile is made; real accents stay whole.
TEST(ChuNgoai, MarksPastTenOnOneLetterAreDropped) {
    const QString sac = u(0x0301), joiner = u(0x200D);
    const QString muoi = sac.repeated(10);
    const QString bold = QString::fromUtf8("\xF0\x9D\x90\x80");     // a letter outside the BMP
    const QString tremolo = QString::fromUtf8("\xF0\x9D\x85\xA7");  // a mark outside the BMP
    const QString family =
        QString::fromUtf8("\xF0\x9F\x91\xA8\xE2\x80\x8D\xF0\x9F\x91\xA9\xE2\x80\x8D\xF0\x9F\x91\xA7");
    const QString viet = QStringLiteral("Tie") + u(0x0302) + sac + QStringLiteral("ng Vie") + u(0x0323) + u(0x0302) +
                         QStringLiteral("t, ") + QString::fromUtf8("Nguyễn Ðức Thắng");
    // Thai, and Tibetan's tallest stack (eight marks on one letter).
    const QString thai = QString::fromUtf8("ที่นี่");
    const QString tibet = QString::fromUtf8("ཧྐྵྨླྺྼཻྂ");
    struct Ca {
        QString vao;
        QString ten;
        QString than;
    };
    const QList<Ca> cac{
        {viet, viet, viet},
        {thai + tibet, thai + tibet, thai + tibet},
        {family + QStringLiteral(" x") + u(0xFE0F), family + QStringLiteral(" x") + u(0xFE0F),
         family + QStringLiteral(" x") + u(0xFE0F)},
        // A name's window ends inside the pile; a body's holds it and what follows.
        {QStringLiteral("a") + sac.repeated(10'000) + QStringLiteral("b"),
         QStringLiteral("a") + muoi + QStringLiteral("…"), QStringLiteral("a") + muoi + QStringLiteral("b")},
        {QStringLiteral("a") + sac.repeated(1 << 20), QStringLiteral("a") + muoi + QStringLiteral("…"),
         QStringLiteral("a") + muoi + QStringLiteral("…")},
        // Marks with no letter under them, at the very start.
        {sac.repeated(40) + QStringLiteral("x"), muoi + QStringLiteral("x"), muoi + QStringLiteral("x")},
        {bold + sac.repeated(50), bold + muoi, bold + muoi},
        {bold + tremolo.repeated(50), bold + tremolo.repeated(10), bold + tremolo.repeated(10)},
        // Every letter has its own 10; a line break is a letter of its own.
        {(QStringLiteral("a") + sac.repeated(12)).repeated(2) + QStringLiteral("\n") + sac.repeated(12),
         (QStringLiteral("a") + muoi).repeated(2) + QStringLiteral(" ") + muoi,
         (QStringLiteral("a") + muoi).repeated(2) + QStringLiteral("\n") + muoi},
        // Controls (dropped) and joiners between the marks do not start a new run.
        {QStringLiteral("a") + (sac + u(0x01)).repeated(40) + QStringLiteral("b"),
         QStringLiteral("a") + muoi + QStringLiteral("b"), QStringLiteral("a") + muoi + QStringLiteral("b")},
        {QStringLiteral("a") + (sac + joiner).repeated(40) + QStringLiteral("b"),
         QStringLiteral("a") + (sac + joiner).repeated(5) + QStringLiteral("b"),
         QStringLiteral("a") + (sac + joiner).repeated(5) + QStringLiteral("b")},
    };
    for (const Ca& c : cac) {
        EXPECT_EQ(ChuNgoai::ten(c.vao), c.ten) << c.vao.left(60).toStdString();
        EXPECT_EQ(ChuNgoai::than(c.vao), c.than) << c.vao.left(60).toStdString();
    }
}

TEST(ChuNgoai, AnOutsideTextStandsApartOnlyWhenItCouldReorderItsNeighbours) {
    const QString hebrew = QString::fromUtf8("\xD7\xA9\xD7\x9C\xD7\x95\xD7\x9D");
    const QString arabicDigits = QString::fromUtf8("\xD9\xA1\xD9\xA2");
    EXPECT_EQ(ChuNgoai::coLap(QStringLiteral("Ignis, Chúa tể Lửa")), QStringLiteral("Ignis, Chúa tể Lửa"));
    EXPECT_EQ(ChuNgoai::coLap(QString()), QString());
    EXPECT_EQ(ChuNgoai::coLap(hebrew), fsi + hebrew + pdi);
    EXPECT_EQ(ChuNgoai::coLap(arabicDigits), fsi + arabicDigits + pdi);
    EXPECT_EQ(ChuNgoai::coLap(QStringLiteral("A") + rlo + QStringLiteral("GNP.exe")),
              fsi + QStringLiteral("AGNP.exe") + pdi);
    // A closer of its own would end the run early.
    EXPECT_EQ(ChuNgoai::coLap(QStringLiteral("x") + pdi + QStringLiteral("y")), fsi + QStringLiteral("xy") + pdi);

    // The builders that join an outside name to the program's words.
    NgonNguTam en(QStringLiteral("en"));
    const QString boss = QStringLiteral("Ignis") + rlo;
    EXPECT_EQ(
        Chu::bossDangMo(boss, QStringLiteral("43d 18h")),
        QStringLiteral("Boss ") + fsi + QStringLiteral("Ignis") + pdi + QStringLiteral(" is open · 43d 18h left"));
    EXPECT_EQ(Chu::suKienCon(hebrew, QStringLiteral("0:31")), fsi + hebrew + pdi + QStringLiteral(" · in 0:31"));
    EXPECT_EQ(Chu::suKienDangDien(hebrew), fsi + hebrew + pdi + QStringLiteral(" · happening now"));
    EXPECT_EQ(Chu::dangChoi(hebrew), QStringLiteral("Playing ") + fsi + hebrew + pdi);
    EXPECT_EQ(Chu::pcDaDangNhap(hebrew), QStringLiteral("Signed in · ") + fsi + hebrew + pdi);
    EXPECT_EQ(Chu::nhacDangPhat(hebrew, hebrew),
              QStringLiteral("♪ ") + fsi + hebrew + pdi + QStringLiteral(" – ") + fsi + hebrew + pdi);
    EXPECT_EQ(Chu::mayNay(hebrew, QStringLiteral("AB12")), fsi + hebrew + pdi + QStringLiteral(" · id AB12"));
    EXPECT_TRUE(Chu::tkDangChoMoTa(hebrew).contains(fsi + hebrew + pdi));
    // Names in plain letters are the same texts as ever.
    EXPECT_EQ(Chu::bossDangMo(QStringLiteral("Ignis"), QStringLiteral("1:30")),
              QStringLiteral("Boss Ignis is open · 1:30 left"));
}

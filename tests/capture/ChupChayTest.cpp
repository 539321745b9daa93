// The real program in its capture and self-test modes: console lines, exit statuses, files and
// image sizes.
#include "ChayQuorvel.h"

#include "capture/AnhChup.h"
#include "core/CaiDat.h"
#include "dashboard/BangPhuView.h"
#include "dashboard/model/DuLieuBang.h"
#include "dashboard/model/KieuBang.h"
#include "support/FakeTranslate.h"
#include "support/FakeVelmora.h"

#include <QElapsedTimer>
#include <QFileInfo>
#include <QJsonObject>
#include <QPainter>

#include <gtest/gtest.h>

using chupthu::Lan;
using testsupport::FakeTranslate;
using testsupport::FakeVelmora;

namespace {

// The whole console output of a refused capture. Tests compare it for equality, so an extra line
// fails them too.
const QString khongDung = QStringLiteral("không dựng được ảnh\n");

// co is the size in points, such as "1920×480", giving "đã chụp <path> 1920×480@2x"; the image
// itself has twice as many pixels each way. It is read as UTF-8 because "×" is not ASCII.
QString daChup(const QString& duong, const char* co) {
    return QStringLiteral("đã chụp ") + duong + QLatin1Char(' ') + QString::fromUtf8(co) + QStringLiteral("@2x\n");
}

// The board's background near its top-left corner, as this build draws the style.
QColor nenBang(const QString& ma, const QSizeF& diem) {
    // Drawn in the test's own process with sample data, so the expected colour follows the style's
    // definition and need not be written down here. diem is in points, not pixels.
    BangPhuView bang(KieuBang::theoMa(ma), DuLieuBang::mau());
    return AnhChup::ve(diem, [&](QPainter& p) { bang.ve(p, diem); }).pixelColor(3, 3);
}

}  // namespace

TEST(ChupChay, WithoutAnOutputPathNothingRuns) {
    Lan a, b, c;
    a.args = QStringList{"--chup-bang"};
    b.args = QStringList{"--dich"};
    c.args = QStringList{"--xin-ma-thu"};
    ASSERT_TRUE(chupthu::chay({&a, &b, &c}));
    // The program's folder is looked up below with duong(), because thuMucQuorvel() creates the
    // folder it names and the check would then always fail.
    for (const Lan* l : {&a, &b, &c}) {
        EXPECT_EQ(l->ra, QStringLiteral("thiếu đường dẫn ra\n")) << l->args.join(' ').toStdString();
        // A run that crashed or did not start has status -1 and would pass here; the exact console
        // text above is what shows a deliberate refusal.
        EXPECT_NE(l->ma, 0);
        // Nothing was built: the hub would have made the program's folder for its settings.
        EXPECT_FALSE(QFileInfo::exists(l->duong(".local/share/Quorvel")));
    }
}

TEST(ChupChay, DashboardSizesStylesAndRefusals) {
    struct Truong {
        QStringList tuyChon;
        const char* co;  // the console's size, or none for a refusal
        QSize pixel;
        const char* ma;  // the style drawn
    };
    // Without numbers the board is 1920×480, and a height that cannot be read becomes 480.
    // Hexadecimal is accepted, "0x12c" being 300. A width of 800.75 is reported as 800, but its
    // 1601.5 pixels are rounded up to 1602. Infinite and NaN sizes, 0 and 8193 are refused
    // outright and not brought into range.
    const QList<Truong> cacCa{
        {{}, "1920×480", {3840, 960}, "kinh"},  // the saved style
        {{"neon"}, "1920×480", {3840, 960}, "neon"},
        {{"1024", "600", "vong", "sang"}, "1024×600", {2048, 1200}, "vong"},
        {{"800", "khong-so"}, "800×480", {1600, 960}, "kinh"},
        {{"800.75", "0x12c", "sang"}, "800×300", {1602, 600}, "sang"},
        {{"inf"}, nullptr, {}, nullptr},
        {{"nan", "300"}, nullptr, {}, nullptr},
        {{"800", "-inf"}, nullptr, {}, nullptr},
        {{"8193"}, nullptr, {}, nullptr},
        {{"0", "300"}, nullptr, {}, nullptr},
    };
    chupthu::Nhom nhom;
    for (const Truong& t : cacCa) {
        Lan& l = nhom.them();
        CaiDat cd;
        // Gives the cases that name no style a known one. It is saved in the run's own home before
        // the program starts.
        cd.bangMau = QStringLiteral("kinh");
        cd.luu(l.thuMucQuorvel() + QStringLiteral("/cai-dat.json"));
        // A relative path is taken against the working directory.
        l.args = QStringList{"--chup-bang", "bang.png"} + t.tuyChon;
    }
    ASSERT_TRUE(chupthu::chay(nhom));
    // Nhom keeps the runs in the order they were added, so index i is the run of case i.
    for (qsizetype i = 0; i < cacCa.size(); ++i) {
        const Truong& t = cacCa.at(i);
        const Lan& l = nhom[i];
        const std::string ten = t.tuyChon.join(' ').toStdString();
        const QString duong = l.duong(QStringLiteral("bang.png"));
        if (!t.co) {
            EXPECT_EQ(l.ra, khongDung) << ten;
            EXPECT_NE(l.ma, 0) << ten;
            EXPECT_FALSE(QFileInfo::exists(duong)) << ten;
            continue;
        }
        // The argument was the bare "bang.png", yet the console is expected to name the full path.
        EXPECT_EQ(l.ra, daChup(duong, t.co)) << ten << l.loi.toStdString();
        EXPECT_EQ(l.ma, 0) << ten;
        const QImage anh(duong);
        EXPECT_EQ(anh.size(), t.pixel) << ten;
        // Halving the pixels gives the size in points for the comparison drawing: {3840, 960}
        // becomes 1920×480. The style shows only in this colour, since the console line does not
        // name it.
        EXPECT_EQ(anh.pixelColor(3, 3), nenBang(QString::fromLatin1(t.ma), QSizeF(t.pixel) / 2)) << ten;
    }
}

TEST(ChupChay, AWriteErrorFailsTheRun) {
    Lan anh, baoCao;
    // The folder "khong-co" is never created, so opening the file has to fail; the options
    // themselves are valid.
    const QString duongAnh = anh.duong(QStringLiteral("khong-co/bang.png"));
    anh.args = QStringList{"--chup-bang", duongAnh, "400", "200"};
    const QString duongBaoCao = baoCao.duong(QStringLiteral("khong-co/ghep.txt"));
    // This home has no secret file, yet the report is expected to speak of a secret of 64
    // characters, so the program must come by one itself.
    baoCao.args = QStringList{"--xin-ma-thu", duongBaoCao};
    ASSERT_TRUE(chupthu::chay({&anh, &baoCao}));

    EXPECT_TRUE(anh.ra.startsWith(QStringLiteral("không ghi được: "))) << anh.ra.toStdString();
    // Longer than the bare prefix with its line end, so some reason must follow it. The reason's
    // wording is left open.
    EXPECT_GT(anh.ra.size(), QStringLiteral("không ghi được: \n").size());
    EXPECT_NE(anh.ma, 0);
    EXPECT_FALSE(QFileInfo::exists(duongAnh));

    // A report that cannot be written is still shown; only the status tells.
    EXPECT_TRUE(baoCao.ra.startsWith(QStringLiteral("biMat: 64 ký tự · hopLe=true\n"))) << baoCao.ra.toStdString();
    EXPECT_NE(baoCao.ma, 0);
    EXPECT_FALSE(QFileInfo::exists(duongBaoCao));
}

TEST(ChupChay, AssistantPanelInBothLanguagesAndSchemes) {
    // The cases are compared by index below: 0 and 1 should match, 2 differs from 0 in language,
    // and 3 and 4 are the same light capture with the options swapped.
    const QList<QStringList> cacCa{{"en"}, {"en", "vi"}, {"vi"}, {"sang", "vi"}, {"vi", "sang"}};
    const auto fileCaiDat = [](const Lan& l) { return l.thuMucQuorvel() + QStringLiteral("/cai-dat.json"); };
    chupthu::Nhom nhom;
    for (const QStringList& t : cacCa) {
        Lan& l = nhom.them();
        CaiDat cd;
        // Each run is given a language of its own, so finding "auto" again afterwards shows that
        // the option was not written back.
        cd.ngonNgu = QStringLiteral("auto");
        // The saved appearance plays no part in a capture.
        cd.giaoDien = QStringLiteral("sang");
        cd.luu(fileCaiDat(l));
        l.args = QStringList{"--chup-vessa", l.duong("vessa.png")} + t;
    }
    ASSERT_TRUE(chupthu::chay(nhom));
    QList<QImage> anh;
    for (const Lan* l : nhom.ds()) {
        EXPECT_EQ(l->ra, daChup(l->duong("vessa.png"), "520×560")) << l->loi.toStdString();
        EXPECT_EQ(l->ma, 0);
        // The language option holds for the run only.
        EXPECT_EQ(CaiDat::tai(fileCaiDat(*l)).ngonNgu, QStringLiteral("auto"));
        // QImage's comparison also takes the pixel format into account, so all are brought to one
        // format first.
        anh.append(QImage(l->duong("vessa.png")).convertToFormat(QImage::Format_ARGB32));
        EXPECT_EQ(anh.last().size(), QSize(1040, 1120));
    }
    // The first language option wins; the option order does not matter for the scheme.
    EXPECT_EQ(anh.at(0), anh.at(1));
    // Guards the equalities around it: if the language option were ignored, those would hold for
    // no good reason.
    EXPECT_NE(anh.at(0), anh.at(2));
    EXPECT_EQ(anh.at(3), anh.at(4));
    // Light glass behind a light capture, dark behind a dark one.
    EXPECT_GT(anh.at(3).pixelColor(4, 4).lightness(), 160);
    EXPECT_LT(anh.at(2).pixelColor(4, 4).lightness(), 100);
}

TEST(ChupChay, PageSizesNamesAndRefusal) {
    struct Truong {
        QString cheDo;
        QStringList tuyChon;
        const char* co;
        QSize pixel;
    };
    // The width is 1080 in every case, and a height of 900 is taken as given. Asking for 300 gives
    // 700, and the 900 after it does not count. With no options the height is 700 as well. An
    // infinite height is refused, as on the board.
    const QList<Truong> cacCa{
        {"--chup-trang", {"TaiKhoan", "900"}, "1080×900", {2160, 1800}},
        {"--chup", {"chung", "300", "900"}, "1080×700", {2160, 1400}},
        {"--chup-x", {}, "1080×700", {2160, 1400}},
        {"--chup", {"bang", "inf"}, nullptr, {}},
    };
    chupthu::Nhom nhom;
    for (const Truong& t : cacCa) {
        Lan& l = nhom.them();
        l.args = QStringList{t.cheDo, l.duong("trang.png")} + t.tuyChon;
    }
    // Times the whole batch. The four runs go side by side, so the total is at least the longest
    // run, not the sum of them.
    QElapsedTimer dongHo;
    dongHo.start();
    ASSERT_TRUE(chupthu::chay(nhom));
    // A page is drawn only after the hub has run for a while.
    EXPECT_GE(dongHo.elapsed(), 4000);
    for (qsizetype i = 0; i < cacCa.size(); ++i) {
        const Truong& t = cacCa.at(i);
        const Lan& l = nhom[i];
        const std::string ten = t.tuyChon.join(' ').toStdString();
        if (!t.co) {
            EXPECT_EQ(l.ra, khongDung) << ten;
            EXPECT_NE(l.ma, 0) << ten;
            EXPECT_FALSE(QFileInfo::exists(l.duong("trang.png"))) << ten;
            continue;
        }
        EXPECT_EQ(l.ra, daChup(l.duong("trang.png"), t.co)) << ten << l.loi.toStdString();
        EXPECT_EQ(l.ma, 0) << ten;
        EXPECT_EQ(QImage(l.duong("trang.png")).size(), t.pixel) << ten;
    }
}

TEST(ChupChay, TranslationSelfTest) {
    FakeTranslate dich;
    // Knows one sentence in two languages, and one whose language it cannot name.
    dich.translateWith([](const QString& chu, const QString& sang) -> std::optional<std::pair<QString, QString>> {
        // The empty second value is a language that could not be named. The report then begins
        // with " → ", with nothing before the arrow.
        if (chu == QLatin1String("Bonjour")) return std::pair{QStringLiteral("Xin chào"), QString()};
        const QString en = QStringLiteral("Hello world");
        const QString vi = QStringLiteral("Xin chào thế giới");
        if (chu != en && chu != vi) return std::nullopt;
        // The text follows the language asked for, and the second value the sentence that came in:
        // "Hello world" for "vi" gives the Vietnamese sentence and "en".
        return std::pair{sang == QLatin1String("vi") ? vi : en,
                         chu == en ? QStringLiteral("en") : QStringLiteral("vi")};
    });
    // A text the function above does not know ends in a server error, which is how "broken"
    // becomes a failed translation.
    dich.fallback(FakeVelmora::Reply::json(500, {}));

    // Each case fills either baoCao or ra, and an empty baoCao is what marks a failure.
    struct Truong {
        QStringList tuyChon;
        QString baoCao;  // none: the console line of a failure
        QString ra;
    };
    // The first language option sets both the target and the language of the report's heading, so
    // the "en" after "vi" in the first case changes nothing. "sang" is not a language and has no
    // effect.
    const QList<Truong> cacCa{
        {{"Hello world", "vi", "en"}, QStringLiteral("Tiếng Anh → Tiếng Việt\nXin chào thế giới\n"), {}},
        {{"Xin chào thế giới", "en", "sang"}, QStringLiteral("Vietnamese → English\nHello world\n"), {}},
        {{"Bonjour", "vi"}, QStringLiteral(" → Tiếng Việt\nXin chào\n"), {}},
        {{}, {}, QStringLiteral("thiếu chữ\n")},
        {{"broken", "vi"}, {}, QStringLiteral("không dịch được\n")},
    };
    chupthu::Nhom nhom;
    for (const Truong& t : cacCa) {
        Lan& l = nhom.them();
        // A rerun replaces what is there.
        QFile cu(l.duong("dich.txt"));
        ASSERT_TRUE(cu.open(QIODevice::WriteOnly));
        cu.write("cu\n");
        cu.close();
        l.args = QStringList{"--dich", l.duong("dich.txt")} + t.tuyChon;
    }
    ASSERT_TRUE(chupthu::chay(nhom));
    for (qsizetype i = 0; i < cacCa.size(); ++i) {
        const Truong& t = cacCa.at(i);
        const Lan& l = nhom[i];
        const std::string ten = t.tuyChon.join(' ').toStdString();
        if (t.baoCao.isEmpty()) {
            EXPECT_EQ(l.ra, t.ra) << ten;
            EXPECT_NE(l.ma, 0) << ten;
            // The old text is still there, so a failed run neither empties nor removes an existing
            // report.
            EXPECT_EQ(chupthu::docFile(l.duong("dich.txt")), QStringLiteral("cu\n")) << ten;
            continue;
        }
        // The report already ends with a line break and the console adds one more, so the output
        // closes with an empty line.
        EXPECT_EQ(l.ra, t.baoCao + QLatin1Char('\n')) << ten << l.loi.toStdString();
        EXPECT_EQ(l.ma, 0) << ten;
        EXPECT_EQ(chupthu::docFile(l.duong("dich.txt")), t.baoCao) << ten;
    }
}

TEST(ChupChay, PairingSelfTestReportsWithoutTheSecret) {
    // Sixteen characters four times over, 64 in all. Looking for the sixteen alone later also
    // catches a report that shows just a part of the secret.
    const QString biMat = QStringLiteral("0123456789abcdef").repeated(4);
    FakeVelmora dichVu;
    // All three runs talk to this one service, so the start of the secret decides the answer:
    // "sai" is rejected, "ma" gets a pairing code and the plain one gets a token.
    dichVu.handle("POST", "/api/thiet-bi/xin-ma", [](const FakeVelmora::Request& r) {
        const QString biMat = r.json.value(QStringLiteral("biMat")).toString();
        if (biMat.startsWith(QLatin1String("sai"))) return FakeVelmora::Reply::json(403, {{"biMatSai", true}});
        if (biMat.startsWith(QLatin1String("ma"))) return FakeVelmora::Reply::json(200, {{"ma", "K7Q2ZP"}});
        return FakeVelmora::Reply::json(200, {{"token", QStringLiteral("tok_").append(QString(40, QLatin1Char('a')))}});
    });
    Lan dung, sai, daGhep;
    for (Lan* l : {&dung, &sai, &daGhep}) {
        // Replaces the default address, where nothing listens.
        l->dichVu = dichVu.url();
        l->args = QStringList{"--xin-ma-thu", l->duong("ghep.txt"), "vi"};
    }
    // The file closes when the lambda returns, so the content is on disk before the programs
    // start.
    const auto ghi = [](const QString& duong, const QString& chu) {
        QFile f(duong);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(chu.toUtf8());
    };
    ghi(dung.thuMucQuorvel() + QStringLiteral("/bi-mat.txt"), biMat);
    // The prefix adds four characters, hence the 68 in the report. It still says hopLe=true: the
    // form is judged locally, while biMatSai comes from the service.
    ghi(sai.thuMucQuorvel() + QStringLiteral("/bi-mat.txt"), QStringLiteral("sai-") + biMat);
    // Linked before the test: the service answers with a code, the token stays.
    ghi(daGhep.thuMucQuorvel() + QStringLiteral("/bi-mat.txt"), QStringLiteral("ma-") + biMat);
    const QString thuMucTevrik = daGhep.duong(QStringLiteral(".local/share/Brisnel Tevrik Agent"));
    // thuMucQuorvel() creates only the program's own folder, so this second one has to be made by
    // hand.
    ASSERT_TRUE(QDir().mkpath(thuMucTevrik));
    ghi(thuMucTevrik + QStringLiteral("/token.txt"), QStringLiteral("tok_").append(QString(40, QLatin1Char('b'))));
    ASSERT_TRUE(chupthu::chay({&dung, &sai, &daGhep}, 3));

    const QString baoDung = QStringLiteral("biMat: 64 ký tự · hopLe=true\ntrangThai: ");
    EXPECT_TRUE(dung.ra.startsWith(baoDung)) << dung.ra.toStdString() << dung.loi.toStdString();
    // The token came with the reply, so there is no code to show. One line break at the end is the
    // report's, the other the console's.
    EXPECT_TRUE(dung.ra.endsWith(QStringLiteral("\nbiMatSai=false maGhep= token=có\n\n"))) << dung.ra.toStdString();
    EXPECT_EQ(dung.ma, 0);
    EXPECT_EQ(chupthu::docFile(dung.duong("ghep.txt")) + QLatin1Char('\n'), dung.ra);

    EXPECT_TRUE(
        sai.ra.startsWith(QStringLiteral("biMat: 68 ký tự · hopLe=true\ntrangThai: Mã bí mật của Mac này không khớp")))
        << sai.ra.toStdString();
    EXPECT_TRUE(sai.ra.endsWith(QStringLiteral("\nbiMatSai=true maGhep= token=không\n\n"))) << sai.ra.toStdString();
    // A rejected secret is a finding, not a failed run: the report was made, so the status is 0.
    EXPECT_EQ(sai.ma, 0);

    // This reply holds only a code, so the token reported here is the one written before the run.
    EXPECT_TRUE(daGhep.ra.endsWith(QStringLiteral("\nbiMatSai=false maGhep=K7Q2ZP token=có\n\n")))
        << daGhep.ra.toStdString();
    EXPECT_EQ(daGhep.ma, 0);

    // The secret went to the service only.
    for (const Lan* l : {&dung, &sai, &daGhep}) {
        EXPECT_FALSE(l->ra.contains(QStringLiteral("0123456789abcdef")));
        EXPECT_FALSE(chupthu::docFile(l->duong("ghep.txt")).contains(QStringLiteral("0123456789abcdef")));
    }
    // Shows that the secret really was read and sent; otherwise its absence from the reports would
    // prove nothing. Only its presence is checked, as the runs go side by side and their requests
    // come in no fixed order.
    QStringList gui;
    for (const FakeVelmora::Request& r : dichVu.requests("POST", "/api/thiet-bi/xin-ma"))
        gui << r.json.value(QStringLiteral("biMat")).toString();
    EXPECT_TRUE(gui.contains(biMat));
}

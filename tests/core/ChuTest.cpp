#include "NgonNguTam.h"

#include "core/Chu.h"
#include "support/CommaLocale.h"

#include <gtest/gtest.h>

#include <QLocale>

#include <clocale>
#include <functional>

namespace {

struct Mau {
    const char* ten;
    std::function<QString()> lam;
    QString vi;
    QString en;
};

void kiemCaHai(const Mau& m) {
    SCOPED_TRACE(m.ten);
    {
        NgonNguTam tam("vi");
        EXPECT_EQ(m.lam(), m.vi);
    }
    {
        NgonNguTam tam("en");
        EXPECT_EQ(m.lam(), m.en);
    }
}

}  // namespace

TEST(Chu, EveryBuilderGivesBothLanguages) {
    const Mau mau[] = {
        {"congLoi", [] { return Chu::congLoi(3696); }, "Không mở được cổng 3696 cho bo đọc",
         "Couldn't open port 3696 for the display"},
        {"vessaPhim", [] { return Chu::vessaPhim("⌃⌥R"); }, "Bấm ⌃⌥R ở bất kỳ đâu để mở · Enter gửi · Esc đóng",
         "Press ⌃⌥R anywhere to open · Enter to send · Esc to close"},
        {"bangBatMay", [] { return Chu::bangBatMay(3725); }, "Máy chạy 1 giờ 2 phút", "Up 1h 2m"},
        {"bangBatMay 59", [] { return Chu::bangBatMay(59); }, "Máy chạy 0 giờ 0 phút", "Up 0h 0m"},
        {"bangBatMay days", [] { return Chu::bangBatMay(100000); }, "Máy chạy 27 giờ 46 phút", "Up 27h 46m"},
        {"bangBieuDo", [] { return Chu::bangBieuDo(6); }, "Nhiệt độ 6 phút qua", "Temperature, last 6 min"},
        {"capNhatDangTai", [] { return Chu::capNhatDangTai("2.1.0"); }, "Đang tải bản 2.1.0…", "Downloading 2.1.0…"},
        {"capNhatKhoiDongLai", [] { return Chu::capNhatKhoiDongLai("2.1.0"); }, "Đã tải bản 2.1.0, đang mở lại…",
         "Downloaded 2.1.0, relaunching…"},
        {"capNhatKeoVaoApplications", [] { return Chu::capNhatKeoVaoApplications("2.1.0"); },
         "Có bản 2.1.0. Kéo Quorvel vào thư mục Applications rồi kiểm lại để tự cập nhật.",
         "Version 2.1.0 is out. Move Quorvel into your Applications folder, then check again to auto-update."},
        {"ttMayChuLoi", [] { return Chu::ttMayChuLoi(-1); }, "velmora trả lỗi -1", "velmora returned -1"},
        {"boDocTu", [] { return Chu::boDocTu("http://192.168.1.5:3696/do", 2); },
         "Màn Brisnel Tevrik cùng mạng nhà đọc từ http://192.168.1.5:3696/do mỗi 2 giây",
         "A Brisnel Tevrik on the same network reads http://192.168.1.5:3696/do every 2 s"},
        {"guiCachDay", [] { return Chu::guiCachDay(17); }, "gửi velmora cách đây 17 giây", "sent to velmora 17 s ago"},
        {"guiMoiGiay", [] { return Chu::guiMoiGiay(150); }, "báo velmora mỗi 2 phút", "reports to velmora every 2 min"},
        {"mayNay", [] { return Chu::mayNay("Mac Lan", "a1b2c3"); }, "Mac Lan · mã a1b2c3", "Mac Lan · id a1b2c3"},
        {"cauHinhDaGui", [] { return Chu::cauHinhDaGui(7); },
         "Đã gửi 7 món — trang Rigset đang mở, bấm \"Điền vào góc\" rồi Lưu.",
         "Sent 7 items — the Rigset page is opening; press \"Fill\" then Save."},
        {"dangChoi", [] { return Chu::dangChoi("Dota 2"); }, "Đang chơi Dota 2", "Playing Dota 2"},
        {"nhacDangPhat", [] { return Chu::nhacDangPhat("Hello", "Adele"); }, "♪ Hello – Adele", "♪ Hello – Adele"},
        {"nhacDangPhat no artist", [] { return Chu::nhacDangPhat("Hello", ""); }, "♪ Hello", "♪ Hello"},
        {"pcDaDangNhap", [] { return Chu::pcDaDangNhap("Lan"); }, "Đã đăng nhập · Lan", "Signed in · Lan"},
        {"pcDaDangNhap no name", [] { return Chu::pcDaDangNhap(""); }, "Đã đăng nhập", "Signed in"},
        {"tkDangChoMoTa", [] { return Chu::tkDangChoMoTa("K7QX2P"); },
         "Trình duyệt đã mở trang Thiết bị với mã K7QX2P. Chưa thấy? Bấm mở lại. Mã đổi sau 15 phút.",
         "Your browser opened Devices with code K7QX2P. Don't see it? Open it again. The code changes after 15 "
         "minutes."},
        {"hoSoGameTieuDe", [] { return Chu::hoSoGameTieuDe(30); }, "HỒ SƠ GAME THỦ · 30 NGÀY",
         "GAMER PROFILE · 30 DAYS"},
        {"hoSoGameTong", [] { return Chu::hoSoGameTong("2h 15m"); }, "Tổng 2h 15m chơi game", "2h 15m of gaming"},
        {"gio 45", [] { return Chu::gio(45); }, "45 phút", "45m"},
        {"gio 60", [] { return Chu::gio(60); }, "1 giờ", "1h"},
        {"gio 135", [] { return Chu::gio(135); }, "2 giờ 15 phút", "2h 15m"},
        {"gio 0", [] { return Chu::gio(0); }, "0 phút", "0m"},
        {"gio past 32 bits", [] { return Chu::gio(3'000'000'061); }, "50000001 giờ 1 phút", "50000001h 1m"},
        {"bossDangMo", [] { return Chu::bossDangMo("Rồng", "2h"); }, "Boss Rồng đang mở · còn 2h",
         "Boss Rồng is open · 2h left"},
        {"suKienCon", [] { return Chu::suKienCon("Giải", "3 ngày"); }, "Giải · còn 3 ngày", "Giải · in 3 ngày"},
        {"suKienDangDien", [] { return Chu::suKienDangDien("Giải"); }, "Giải · đang diễn ra", "Giải · happening now"},
        {"thongBaoNhieu", [] { return Chu::thongBaoNhieu(12345); }, "Bạn có 12345 thông báo mới trên Velmora",
         "You have 12345 new notifications on Velmora"},
        {"vessaConLai", [] { return Chu::vessaConLai(3); }, "còn 3 lượt hôm nay", "3 questions left today"},
        {"dichDaiQua", [] { return Chu::dichDaiQua(4000); }, "Đoạn dài quá, tối đa 4000 ký tự mỗi lần.",
         "Too long — up to 4000 characters at a time."},
        {"dichLuatChieu", [] { return Chu::dichLuatChieu("Việt", "Anh"); }, "Chữ Việt → Anh; chữ tiếng khác → Việt",
         "Việt text → Anh; anything else → Việt"},
        {"bangXemTruoc", [] { return Chu::bangXemTruoc(1920, 1080); }, "XEM TRƯỚC · 1920×1080 · SỐ MẪU",
         "PREVIEW · 1920×1080 · SAMPLE DATA"},
        {"phienBan", [] { return Chu::phienBan("2.0.2"); }, "Phiên bản 2.0.2 · macOS · by Brisnel",
         "Version 2.0.2 · macOS · by Brisnel"},
        {"bangTenMau vong", [] { return Chu::bangTenMau("vong"); }, "Vòng thể thao", "Activity rings"},
        {"bangTenMau kinh", [] { return Chu::bangTenMau("kinh"); }, "Kính xanh", "Blue glass"},
        {"bangTenMau neon", [] { return Chu::bangTenMau("neon"); }, "Neon tím", "Neon"},
        {"bangTenMau sang", [] { return Chu::bangTenMau("sang"); }, "Sáng", "Light"},
        {"bangTenMau toi", [] { return Chu::bangTenMau("toi"); }, "Tối gọn", "Classic dark"},
        {"bangTenMau other", [] { return Chu::bangTenMau("Vong"); }, "Tối gọn", "Classic dark"},
        {"tenNgonNgu zh-TW", [] { return Chu::tenNgonNgu("zh-TW"); }, "Tiếng Trung", "Chinese"},
        {"tenNgonNgu EN-gb", [] { return Chu::tenNgonNgu("EN-gb"); }, "Tiếng Anh", "English"},
        {"tenNgonNgu -ru-", [] { return Chu::tenNgonNgu("-ru-"); }, "Tiếng Nga", "Russian"},
        {"tenNgonNgu pt", [] { return Chu::tenNgonNgu("pt"); }, "pt", "pt"},
        {"tenNgonNgu empty", [] { return Chu::tenNgonNgu(""); }, "", ""},
    };
    for (const Mau& m : mau) kiemCaHai(m);
}

TEST(Chu, PunctuationIsTheUnicodeSigns) {
    NgonNguTam tam("en");
    EXPECT_TRUE(Chu::cauHinhDaGui(1).contains(QChar(0x2014)));
    EXPECT_TRUE(Chu::dichDaiQua(1).contains(QChar(0x2014)));
    EXPECT_TRUE(Chu::nhacDangPhat("a", "b").contains(QChar(0x2013)));
    EXPECT_TRUE(Chu::mayNay("a", "b").contains(QChar(0x00b7)));
    EXPECT_TRUE(Chu::capNhatDangTai("1").endsWith(QChar(0x2026)));
    EXPECT_TRUE(Chu::dichLuatChieu("a", "b").contains(QChar(0x2192)));
    EXPECT_TRUE(Chu::bangXemTruoc(1, 2).contains(QChar(0x00d7)));
    EXPECT_TRUE(Chu::nhacDangPhat("a", "").startsWith(QChar(0x266a)));
}

TEST(Chu, TranslationLanguagesInOfferOrder) {
    QStringList ma;
    for (const Chu::NgonNguDich& d : Chu::ngonNguDich()) ma << d.ma;
    EXPECT_EQ(ma, (QStringList{"en", "vi", "zh-CN", "ja", "ko", "th", "id", "fr", "de", "es", "ru"}));
    NgonNguTam tam("vi");
    for (const Chu::NgonNguDich& d : Chu::ngonNguDich()) EXPECT_EQ(Chu::tenNgonNgu(d.ma), d.vi);
}

TEST(Chu, SameLanguageComparesThePrimaryPart) {
    struct Ca {
        const char* a;
        const char* b;
        bool cung;
    };
    const Ca cases[] = {
        {"zh-TW", "zh-CN", true}, {"EN-gb", "en", true}, {"-en-", "EN", true}, {"vi", "vi-VN", true},
        {"pt", "es", false},      {"", "-", true},       {"--", "", true},     {"", "en", false},
        {"-", "en", false},       {"en", "eng", false},
    };
    for (const Ca& c : cases) {
        SCOPED_TRACE(std::string(c.a) + " vs " + c.b);
        EXPECT_EQ(Chu::cungTieng(c.a, c.b), c.cung);
        EXPECT_EQ(Chu::cungTieng(c.b, c.a), c.cung);
    }
}

TEST(Chu, DateLineInBothLanguages) {
    struct Ca {
        QDate ngay;
        QString vi;
        QString en;
    };
    const Ca cases[] = {
        {QDate(2026, 3, 1), "Chủ nhật, 01/03/2026", "Sunday, Mar 1 2026"},
        {QDate(2026, 3, 2), "Thứ hai, 02/03/2026", "Monday, Mar 2 2026"},
        {QDate(2026, 12, 16), "Thứ tư, 16/12/2026", "Wednesday, Dec 16 2026"},
        {QDate(2027, 1, 9), "Thứ bảy, 09/01/2027", "Saturday, Jan 9 2027"},
    };
    for (const Ca& c : cases) {
        const QDateTime luc(c.ngay, QTime(12, 0), Qt::LocalTime);
        {
            NgonNguTam tam("vi");
            EXPECT_EQ(Chu::bangNgay(luc), c.vi);
        }
        {
            NgonNguTam tam("en");
            EXPECT_EQ(Chu::bangNgay(luc), c.en);
        }
    }
    // The day is the local one, whatever zone the time was given in.
    const QDateTime utc = QDateTime(QDate(2026, 3, 1), QTime(12, 0), Qt::LocalTime).toUTC();
    NgonNguTam tam("vi");
    EXPECT_EQ(Chu::bangNgay(utc), "Chủ nhật, 01/03/2026");
    // A time that is not valid gives an empty line, in either language.
    EXPECT_EQ(Chu::bangNgay(QDateTime()), "");
    NgonNgu::datCaiDat("en");
    EXPECT_EQ(Chu::bangNgay(QDateTime()), "");
}

TEST(Chu, TextsIgnoreTheProcessLocale) {
    const testsupport::CommaLocale dauPhay;
    ASSERT_TRUE(dauPhay.active());
    const QLocale cu;
    QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
    {
        NgonNguTam tam("en");
        EXPECT_EQ(Chu::thongBaoNhieu(1234567), "You have 1234567 new notifications on Velmora");
        EXPECT_EQ(Chu::bangNgay(QDateTime(QDate(2026, 3, 1), QTime(12, 0), Qt::LocalTime)), "Sunday, Mar 1 2026");
    }
    {
        NgonNguTam tam("vi");
        EXPECT_EQ(Chu::bangBatMay(3600 * 1500), "Máy chạy 1500 giờ 0 phút");
    }
    QLocale::setDefault(cu);
}

// Counting and cutting stop at the limit and never split a character: a letter with its
// combining marks, an emoji with its modifier or a flag stays whole.
TEST(Chu, CountAndCutByCharactersAsTheReaderSeesThem) {
    const QString dau = QStringLiteral("e\u0301");                              // e + combining acute
    const QString co = QString::fromUtf8("\xF0\x9F\x87\xBB\xF0\x9F\x87\xB3");   // flag: two code points
    const QString tay = QString::fromUtf8("\xF0\x9F\x91\x8D\xF0\x9F\x8F\xBD");  // thumbs up, skin tone
    struct Ca {
        QString chu;
        qsizetype toiDa;
        qsizetype dem;
        QString cat;
    };
    const QList<Ca> cac{
        {QStringLiteral("abc"), 5, 3, QStringLiteral("abc")},
        {QStringLiteral("abcdef"), 3, 3, QStringLiteral("abc…")},
        {dau.repeated(4), 2, 2, dau.repeated(2) + QStringLiteral("…")},
        {co.repeated(3), 1, 1, co + QStringLiteral("…")},
        {tay + QStringLiteral("x"), 1, 1, tay + QStringLiteral("…")},
        {QString(), 3, 0, QString()},
        // A character longer than the window read at first.
        {QStringLiteral("a") + QString(QChar(0x0301)).repeated(50) + QStringLiteral("b"), 1, 1,
         QStringLiteral("a") + QString(QChar(0x0301)).repeated(50) + QStringLiteral("…")},
    };
    for (const Ca& c : cac) {
        EXPECT_EQ(Chu::soKyTu(c.chu, c.toiDa), c.dem) << c.chu.toStdString();
        EXPECT_EQ(Chu::catKyTu(c.chu, c.toiDa), c.cat) << c.chu.toStdString();
    }
    // Megabytes are cut to the limit.
    const QString dai = QString(QStringLiteral("ầ")).repeated(1 << 20);
    EXPECT_EQ(Chu::soKyTu(dai, 300), 300);
    EXPECT_EQ(Chu::catKyTu(dai, 1000).size(), 1001);
}

/*
 * Builds the app's shown sentences that carry a value, and measures and cuts text by what a reader
 * sees as one character. Most sentence functions write the Vietnamese and the English version in
 * full and hand both to `NgonNgu::chon`, since word order and units differ between the two. Names
 * of machines, games, songs, people, bosses and events go through `ChuNgoai::coLap` before they
 * are joined to other text. Counting and cutting rest on one bounded scan, `hetKyTu`, so that a
 * huge text need not be read whole. Nothing here changes shared state; the static tables are
 * filled once and then only read.
 */
#include "Chu.h"

#include "ChuNgoai.h"
#include "Luat.h"
#include "NgonNgu.h"

#include <QLocale>
#include <QTextBoundaryFinder>

#include <cmath>

namespace {

// Takes qint64 so that int and 64-bit values share one path. The digits follow no locale and get
// no group separators: 12000 gives "12000".
QString n(qint64 v) {
    return QString::number(v);
}

// Pads with a zero to at least two digits and never cuts: 7 gives "07", 123 stays "123".
QString haiSo(int v) {
    return QStringLiteral("%1").arg(v, 2, 10, QLatin1Char('0'));
}

// The language part of a code, in lower case: "zh-CN" gives "zh". Empty parts are skipped, so
// "-en" gives "en", and a code with nothing but hyphens gives an empty string. Only a hyphen
// separates; "zh_CN" comes back whole as "zh_cn".
QString dauPhan(const QString& ma) {
    const QStringList phan = ma.split(QLatin1Char('-'), Qt::SkipEmptyParts);
    return phan.isEmpty() ? QString() : phan.first().toLower();
}

}  // namespace

namespace Chu {

// The reference stays valid until the program ends. `tenNgonNgu` takes the first row whose
// language part matches, so a second row for a language already listed would never be found by it.
const QList<NgonNguDich>& ngonNguDich() {
    static const QList<NgonNguDich> bang{
        {QStringLiteral("en"), QStringLiteral("Tiếng Anh"), QStringLiteral("English")},
        {QStringLiteral("vi"), QStringLiteral("Tiếng Việt"), QStringLiteral("Vietnamese")},
        {QStringLiteral("zh-CN"), QStringLiteral("Tiếng Trung"), QStringLiteral("Chinese")},
        {QStringLiteral("ja"), QStringLiteral("Tiếng Nhật"), QStringLiteral("Japanese")},
        {QStringLiteral("ko"), QStringLiteral("Tiếng Hàn"), QStringLiteral("Korean")},
        {QStringLiteral("th"), QStringLiteral("Tiếng Thái"), QStringLiteral("Thai")},
        {QStringLiteral("id"), QStringLiteral("Tiếng Indonesia"), QStringLiteral("Indonesian")},
        {QStringLiteral("fr"), QStringLiteral("Tiếng Pháp"), QStringLiteral("French")},
        {QStringLiteral("de"), QStringLiteral("Tiếng Đức"), QStringLiteral("German")},
        {QStringLiteral("es"), QStringLiteral("Tiếng Tây Ban Nha"), QStringLiteral("Spanish")},
        {QStringLiteral("ru"), QStringLiteral("Tiếng Nga"), QStringLiteral("Russian")},
    };
    return bang;
}

QString congLoi(int cong) {
    return NgonNgu::chon(QStringLiteral("Không mở được cổng ") + n(cong) + QStringLiteral(" cho bo đọc"),
                         QStringLiteral("Couldn't open port ") + n(cong) + QStringLiteral(" for the display"));
}

QString vessaPhim(const QString& phim) {
    return NgonNgu::chon(
        QStringLiteral("Bấm ") + phim + QStringLiteral(" ở bất kỳ đâu để mở · Enter gửi · Esc đóng"),
        QStringLiteral("Press ") + phim + QStringLiteral(" anywhere to open · Enter to send · Esc to close"));
}

// Hours are not folded into days and leftover seconds are dropped: 93784 s is 26 h (93600 s) with
// 184 s over, shown as 26 h 3 m.
QString bangBatMay(qint64 giay) {
    const QString h = n(giay / 3600);
    const QString m = n((giay % 3600) / 60);
    return NgonNgu::chon(QStringLiteral("Máy chạy ") + h + QStringLiteral(" giờ ") + m + QStringLiteral(" phút"),
                         QStringLiteral("Up ") + h + QStringLiteral("h ") + m + QStringLiteral("m"));
}

QString bangBieuDo(int phut) {
    return NgonNgu::chon(QStringLiteral("Nhiệt độ ") + n(phut) + QStringLiteral(" phút qua"),
                         QStringLiteral("Temperature, last ") + n(phut) + QStringLiteral(" min"));
}

QString capNhatDangTai(const QString& phienBan) {
    return NgonNgu::chon(QStringLiteral("Đang tải bản ") + phienBan + QStringLiteral("…"),
                         QStringLiteral("Downloading ") + phienBan + QStringLiteral("…"));
}

QString capNhatKhoiDongLai(const QString& phienBan) {
    return NgonNgu::chon(QStringLiteral("Đã tải bản ") + phienBan + QStringLiteral(", đang mở lại…"),
                         QStringLiteral("Downloaded ") + phienBan + QStringLiteral(", relaunching…"));
}

QString capNhatKeoVaoApplications(const QString& phienBan) {
    return NgonNgu::chon(
        QStringLiteral("Có bản ") + phienBan +
            QStringLiteral(". Kéo Quorvel vào thư mục Applications rồi kiểm lại để tự cập nhật."),
        QStringLiteral("Version ") + phienBan +
            QStringLiteral(" is out. Move Quorvel into your Applications folder, then check again to auto-update."));
}

QString ttMayChuLoi(int ma) {
    return NgonNgu::chon(QStringLiteral("velmora trả lỗi ") + n(ma), QStringLiteral("velmora returned ") + n(ma));
}

QString boDocTu(const QString& diaChi, int giay) {
    return NgonNgu::chon(QStringLiteral("Màn Brisnel Tevrik cùng mạng nhà đọc từ ") + diaChi + QStringLiteral(" mỗi ") +
                             n(giay) + QStringLiteral(" giây"),
                         QStringLiteral("A Brisnel Tevrik on the same network reads ") + diaChi +
                             QStringLiteral(" every ") + n(giay) + QStringLiteral(" s"));
}

QString guiCachDay(qint64 giay) {
    return NgonNgu::chon(QStringLiteral("gửi velmora cách đây ") + n(giay) + QStringLiteral(" giây"),
                         QStringLiteral("sent to velmora ") + n(giay) + QStringLiteral(" s ago"));
}

// Takes seconds but shows whole minutes, rounded down: 300 gives 5, and 90 gives 1.
QString guiMoiGiay(int giay) {
    const QString m = n(giay / 60);
    return NgonNgu::chon(QStringLiteral("báo velmora mỗi ") + m + QStringLiteral(" phút"),
                         QStringLiteral("reports to velmora every ") + m + QStringLiteral(" min"));
}

// The name is wrapped once and used in both versions; `ma` is joined as it comes.
QString mayNay(const QString& tenMay, const QString& ma) {
    const QString ten = ChuNgoai::coLap(tenMay);
    return NgonNgu::chon(ten + QStringLiteral(" · mã ") + ma, ten + QStringLiteral(" · id ") + ma);
}

QString cauHinhDaGui(int soMon) {
    return NgonNgu::chon(QStringLiteral("Đã gửi ") + n(soMon) +
                             QStringLiteral(" món — trang Rigset đang mở, bấm \"Điền vào góc\" rồi Lưu."),
                         QStringLiteral("Sent ") + n(soMon) +
                             QStringLiteral(" items — the Rigset page is opening; press \"Fill\" then Save."));
}

QString dangChoi(const QString& tenGame) {
    const QString game = ChuNgoai::coLap(tenGame);
    return NgonNgu::chon(QStringLiteral("Đang chơi ") + game, QStringLiteral("Playing ") + game);
}

// With no singer the dash goes too, so the line never ends in a separator. It holds no words to
// translate, hence no `chon`.
QString nhacDangPhat(const QString& ten, const QString& caSi) {
    QString s = QStringLiteral("♪ ") + ChuNgoai::coLap(ten);
    if (!caSi.isEmpty()) s += QStringLiteral(" – ") + ChuNgoai::coLap(caSi);
    return s;
}

// The separator belongs to the name: an empty `ten` leaves the bare sentence with no dot after it.
QString pcDaDangNhap(const QString& ten) {
    const QString duoi = ten.isEmpty() ? QString() : QStringLiteral(" · ") + ChuNgoai::coLap(ten);
    return NgonNgu::chon(QStringLiteral("Đã đăng nhập") + duoi, QStringLiteral("Signed in") + duoi);
}

QString dangNhapVelmora() {
    return NgonNgu::chon(QStringLiteral("Đăng nhập Velmora"), QStringLiteral("Sign in to Velmora"));
}

QString dangNhapDe() {
    return NgonNgu::chon(
        QStringLiteral("Đăng nhập để: thấy hạng, level, KC và chuông ngay trên Mac; đưa nhiệt CPU/GPU và game lên màn "
                       "Brisnel Tevrik và app Quorvel; nhận cảnh báo nhiệt về điện thoại; điền Rigset một bấm; hỏi "
                       "Vessa."),
        QStringLiteral("Sign in to see your rank, level, gems and notifications on your Mac; send CPU/GPU temps and "
                       "games to your Brisnel Tevrik and the Quorvel app; get overheat alerts on your phone; fill your "
                       "Rigset in one click; ask Vessa."));
}

// The 15 minutes are written into both sentences, not passed in, so a change to how long a code
// lasts has to be made here as well.
QString tkDangChoMoTa(const QString& maGhep) {
    const QString ma = ChuNgoai::coLap(maGhep);
    return NgonNgu::chon(QStringLiteral("Trình duyệt đã mở trang Thiết bị với mã ") + ma +
                             QStringLiteral(". Chưa thấy? Bấm mở lại. Mã đổi sau 15 phút."),
                         QStringLiteral("Your browser opened Devices with code ") + ma +
                             QStringLiteral(". Don't see it? Open it again. The code changes after 15 minutes."));
}

QString hoSoGameTieuDe(qint64 ngay) {
    return NgonNgu::chon(QStringLiteral("HỒ SƠ GAME THỦ · ") + n(ngay) + QStringLiteral(" NGÀY"),
                         QStringLiteral("GAMER PROFILE · ") + n(ngay) + QStringLiteral(" DAYS"));
}

// `thoiGian` arrives as finished text and lands in both versions, so it must already be in the
// language being shown; `gio` gives such text.
QString hoSoGameTong(const QString& thoiGian) {
    return NgonNgu::chon(QStringLiteral("Tổng ") + thoiGian + QStringLiteral(" chơi game"),
                         thoiGian + QStringLiteral(" of gaming"));
}

// Minutes as a short duration: 45 gives "45m", 120 gives "2h", 135 gives "2h 15m". Zero gives "0m"
// rather than an empty string.
QString gio(qint64 phut) {
    if (phut < 60) return NgonNgu::chon(n(phut) + QStringLiteral(" phút"), n(phut) + QStringLiteral("m"));
    const QString h = n(phut / 60);
    const qint64 m = phut % 60;
    // The space before the minutes is part of the suffix, so a full hour leaves no trailing blank.
    const QString viDuoi = m != 0 ? QStringLiteral(" ") + n(m) + QStringLiteral(" phút") : QString();
    const QString enDuoi = m != 0 ? QStringLiteral(" ") + n(m) + QStringLiteral("m") : QString();
    return NgonNgu::chon(h + QStringLiteral(" giờ") + viDuoi, h + QStringLiteral("h") + enDuoi);
}

QString bossDangMo(const QString& tenBoss, const QString& conLai) {
    const QString boss = ChuNgoai::coLap(tenBoss);
    return NgonNgu::chon(
        QStringLiteral("Boss ") + boss + QStringLiteral(" đang mở · còn ") + conLai,
        QStringLiteral("Boss ") + boss + QStringLiteral(" is open · ") + conLai + QStringLiteral(" left"));
}

QString suKienCon(const QString& tenSuKien, const QString& conLai) {
    const QString suKien = ChuNgoai::coLap(tenSuKien);
    return NgonNgu::chon(suKien + QStringLiteral(" · còn ") + conLai, suKien + QStringLiteral(" · in ") + conLai);
}

QString suKienDangDien(const QString& tenSuKien) {
    const QString suKien = ChuNgoai::coLap(tenSuKien);
    return NgonNgu::chon(suKien + QStringLiteral(" · đang diễn ra"), suKien + QStringLiteral(" · happening now"));
}

QString thongBaoNhieu(int soLuong) {
    return NgonNgu::chon(QStringLiteral("Bạn có ") + n(soLuong) + QStringLiteral(" thông báo mới trên Velmora"),
                         QStringLiteral("You have ") + n(soLuong) + QStringLiteral(" new notifications on Velmora"));
}

QString vessaConLai(int soLuot) {
    return NgonNgu::chon(QStringLiteral("còn ") + n(soLuot) + QStringLiteral(" lượt hôm nay"),
                         n(soLuot) + QStringLiteral(" questions left today"));
}

QString dichDaiQua(int toiDa) {
    return NgonNgu::chon(QStringLiteral("Đoạn dài quá, tối đa ") + n(toiDa) + QStringLiteral(" ký tự mỗi lần."),
                         QStringLiteral("Too long — up to ") + n(toiDa) + QStringLiteral(" characters at a time."));
}

QString dichLuatChieu(const QString& nha, const QString& dich) {
    return NgonNgu::chon(
        QStringLiteral("Chữ ") + nha + QStringLiteral(" → ") + dich + QStringLiteral("; chữ tiếng khác → ") + nha,
        nha + QStringLiteral(" text → ") + dich + QStringLiteral("; anything else → ") + nha);
}

QString bangXemTruoc(int rong, int cao) {
    const QString kho = n(rong) + QStringLiteral("×") + n(cao);
    return NgonNgu::chon(QStringLiteral("XEM TRƯỚC · ") + kho + QStringLiteral(" · SỐ MẪU"),
                         QStringLiteral("PREVIEW · ") + kho + QStringLiteral(" · SAMPLE DATA"));
}

QString phienBan(const QString& phienBan) {
    return NgonNgu::chon(QStringLiteral("Phiên bản ") + phienBan + QStringLiteral(" · macOS · by Brisnel"),
                         QStringLiteral("Version ") + phienBan + QStringLiteral(" · macOS · by Brisnel"));
}

// The match is exact and case-sensitive. A code not listed, an empty one included, gets the last
// name, so the caller always has something to show.
QString bangTenMau(const QString& ma) {
    if (ma == QLatin1String("vong"))
        return NgonNgu::chon(QStringLiteral("Vòng thể thao"), QStringLiteral("Activity rings"));
    if (ma == QLatin1String("kinh")) return NgonNgu::chon(QStringLiteral("Kính xanh"), QStringLiteral("Blue glass"));
    if (ma == QLatin1String("neon")) return NgonNgu::chon(QStringLiteral("Neon tím"), QStringLiteral("Neon"));
    if (ma == QLatin1String("sang")) return NgonNgu::chon(QStringLiteral("Sáng"), QStringLiteral("Light"));
    return NgonNgu::chon(QStringLiteral("Tối gọn"), QStringLiteral("Classic dark"));
}

// The day is taken after the change to local time; near midnight it can differ from the day the
// same instant has in UTC.
QString bangNgay(const QDateTime& luc) {
    const QDate d = luc.toLocalTime().date();
    // An invalid time has no weekday to look up.
    if (!d.isValid()) return QString();
    // Builds only the version needed, since the two differ in day names, order and padding: day 5
    // of month 3 is "05/03" in Vietnamese and "Mar 5" in English.
    if (NgonNgu::laViet()) {
        // Qt numbers weekdays from Monday (1) to Sunday (7).
        static const QString thu[] = {QStringLiteral("Thứ hai"), QStringLiteral("Thứ ba"),  QStringLiteral("Thứ tư"),
                                      QStringLiteral("Thứ năm"), QStringLiteral("Thứ sáu"), QStringLiteral("Thứ bảy"),
                                      QStringLiteral("Chủ nhật")};
        // Moves Qt's 1 to 7 onto the array's 0 to 6. An invalid date has weekday 0 and would index
        // -1, so the check above must stay ahead of this.
        return thu[d.dayOfWeek() - 1] + QStringLiteral(", ") + haiSo(d.day()) + QLatin1Char('/') + haiSo(d.month()) +
               QLatin1Char('/') + QStringLiteral("%1").arg(d.year(), 4, 10, QLatin1Char('0'));
    }
    // A fixed locale keeps the day and month names English whatever the system is set to.
    const QLocale en(QLocale::English, QLocale::UnitedStates);
    return en.dayName(d.dayOfWeek(), QLocale::LongFormat) + QStringLiteral(", ") +
           en.monthName(d.month(), QLocale::ShortFormat) + QLatin1Char(' ') + n(d.day()) + QLatin1Char(' ') +
           QStringLiteral("%1").arg(d.year(), 4, 10, QLatin1Char('0'));
}

// Regions and letter case are ignored: "zh-TW" and "ZH-cn" count as the same language. Two empty
// codes are also equal.
bool cungTieng(const QString& a, const QString& b) {
    return dauPhan(a) == dauPhan(b);
}

// "zh-TW" finds the "zh-CN" row, because only the language part is compared. A code with no row is
// returned unchanged.
QString tenNgonNgu(const QString& ma) {
    for (const NgonNguDich& dong : ngonNguDich())
        if (cungTieng(dong.ma, ma)) return NgonNgu::chon(dong.vi, dong.en);
    return ma;
}

namespace {

// Where the `toiDa`-th character ends, or -1 when the text has fewer. Reads windows from the
// start, growing, so a text of megabytes costs about what the characters wanted take. With
// `donViToiDa` no window grows past that many code units: the cut then comes at the last
// character boundary inside it, or inside a character that alone is longer (never between
// the halves of a surrogate pair).
qsizetype hetKyTu(const QString& chu, qsizetype toiDa, qsizetype* soDem, qsizetype donViToiDa = -1) {
    // The first guess leaves room for several code units per character: 10 characters start with a
    // window of 56. `toiDa` must be above zero, as the count starts at 1 and would never equal it
    // otherwise; both callers see to that.
    qsizetype cua = 4 * toiDa + 16;
    for (;;) {
        // Applied on each round, because the doubling below can step over the limit.
        if (donViToiDa > 0) cua = qMin(cua, donViToiDa);
        // Once the window takes in the whole text, its end is a real boundary and counts like the
        // others.
        const bool caBai = cua >= chu.size();
        const qsizetype dai = caBai ? chu.size() : cua;
        // The finder reads the string's own buffer without copying it, so `chu` must stay
        // unchanged during the scan. Each round counts again from the start, as the character at
        // the old window's end may have been only partly seen.
        QTextBoundaryFinder tim(QTextBoundaryFinder::Grapheme, chu.constData(), dai);
        qsizetype n = 0, truoc = 0;
        for (qsizetype o = tim.toNextBoundary(); o != -1; o = tim.toNextBoundary()) {
            // A window's own end may split a character; only a boundary inside it counts.
            if (!caBai && o == dai) break;
            // The offset equals the text's size when the text has exactly `toiDa` characters; -1
            // is kept for fewer.
            if (++n == toiDa) return o;
            // The last boundary known to be real, kept as the place to cut if the unit limit ends
            // the search.
            truoc = o;
        }
        // `soDem` is written on this path only; a caller may read it only after getting -1.
        if (caBai) {
            if (soDem) *soDem = n;
            return -1;
        }
        // The window cannot grow any more and still holds too few characters, so the cut is made
        // here.
        if (donViToiDa > 0 && cua >= donViToiDa) {
            if (truoc > 0) return truoc;
            // Not one whole character fitted. Text goes on past the window, so a high surrogate at
            // its end has its other half outside; stepping back one unit leaves the pair uncut.
            return chu.at(dai - 1).isHighSurrogate() ? dai - 1 : dai;
        }
        // Doubling keeps the repeated scans cheap: windows of 56, 112 and 224 add up to less than
        // twice the last.
        cua *= 2;
    }
}

}  // namespace

// Counts no further than `toiDa`: a text of 5 characters gives 3 for a limit of 3, and 5 for a
// limit of 10. A result equal to the limit therefore means "at least that many".
qsizetype soKyTu(const QString& chu, qsizetype toiDa) {
    if (toiDa <= 0) return 0;
    qsizetype n = 0;
    return hetKyTu(chu, toiDa, &n) < 0 ? n : toiDa;
}

// Keeps at most `toiDa` characters and adds an ellipsis only if something was cut. The ellipsis
// comes on top of both limits: a cut to 4 characters gives 5. Without a unit limit from the
// caller, 10 characters may take up to 224 code units.
QString catKyTu(const QString& chu, qsizetype toiDa, qsizetype donViToiDa) {
    // Far more than any run of real characters takes, so only a freak text is cut shorter.
    if (donViToiDa <= 0) donViToiDa = 16 * toiDa + 64;
    // A character takes at least one code unit, so a text with no more units than `toiDa` cannot
    // have too many characters; short texts skip the scan.
    if (chu.size() <= qMin(toiDa, donViToiDa)) return chu;
    // A limit of zero or less keeps nothing, so a non-empty text becomes the ellipsis alone.
    const qsizetype het = toiDa <= 0 ? 0 : hetKyTu(chu, toiDa, nullptr, donViToiDa);
    // -1 means fewer characters than allowed, and the full size means exactly as many; in both
    // cases nothing is lost and no ellipsis belongs there.
    if (het < 0 || het == chu.size()) return chu;
    return chu.left(het) + QChar(0x2026);
}

// The exact count, which reads the text to its end. A letter followed by a combining accent counts
// as one. For a check against a limit, the version with `toiDa` can stop early.
qsizetype soKyTu(const QString& chu) {
    if (chu.isEmpty()) return 0;
    QTextBoundaryFinder tim(QTextBoundaryFinder::Grapheme, chu);
    qsizetype n = 0;
    while (tim.toNextBoundary() != -1) ++n;
    return n;
}

// NaN and infinity are treated like a missing value. Without a used amount the total is not shown
// either; without a total the used amount stands alone. No unit is converted, so both must come in
// GB.
QString boNho(std::optional<double> dung, std::optional<double> tong) {
    if (!dung || !std::isfinite(*dung)) return QStringLiteral("--");
    const QString daDung = Luat::coDinh(*dung, 1);
    if (!tong || !std::isfinite(*tong)) return daDung + QStringLiteral(" GB");
    return daDung + QStringLiteral(" / ") + Luat::coDinh(*tong, 0) + QStringLiteral(" GB");
}

// Drops what stands before the model: "Abc RTX 40" gives "RTX 40".
QString phuDe(const QString& ten) {
    // The order of this list decides, not the position in the name: the first mark found anywhere
    // wins. Matching is case-sensitive, and the blank in "RX " is part of the mark.
    for (const QString& dau :
         {QStringLiteral("RTX"), QStringLiteral("GTX"), QStringLiteral("RX "), QStringLiteral("Arc")}) {
        const qsizetype i = ten.indexOf(dau);
        if (i >= 0) return ten.mid(i);
    }
    // `remove` edits in place, so it works on a copy. "Apple M2" gives "M2", and a name without
    // that word comes back as it was.
    QString kq = ten;
    return kq.remove(QStringLiteral("Apple "));
}

}  // namespace Chu

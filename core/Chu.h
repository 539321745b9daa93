#pragma once
// The interface texts that take parameters or stand in more than one view, each built in both
// languages and chosen by NgonNgu.
#include <QDateTime>
#include <QString>
#include <QList>

#include <optional>

namespace Chu {

struct NgonNguDich {
    QString ma;
    QString vi;
    QString en;
};
// The eleven translation target languages, in offer order.
const QList<NgonNguDich>& ngonNguDich();

// A name or code from outside stands in a builder's text as a run of its own: whatever
// direction its letters take, the program's words around it keep their order.
QString congLoi(int cong);
QString vessaPhim(const QString& phim);
QString bangBatMay(qint64 giay);
QString bangBieuDo(int phut);
QString capNhatDangTai(const QString& phienBan);
QString capNhatKhoiDongLai(const QString& phienBan);
QString capNhatKeoVaoApplications(const QString& phienBan);
QString ttMayChuLoi(int ma);
QString boDocTu(const QString& diaChi, int giay);
QString guiCachDay(qint64 giay);
QString guiMoiGiay(int giay);
QString mayNay(const QString& ten, const QString& ma);
QString cauHinhDaGui(int soMon);
QString dangChoi(const QString& game);
QString nhacDangPhat(const QString& ten, const QString& caSi);
QString pcDaDangNhap(const QString& ten);
// The sign-in button, and what signing in brings (under the invitation to sign in).
QString dangNhapVelmora();
QString dangNhapDe();
QString tkDangChoMoTa(const QString& ma);
QString hoSoGameTieuDe(qint64 ngay);
QString hoSoGameTong(const QString& thoiGian);
QString gio(qint64 phut);
QString bossDangMo(const QString& boss, const QString& conLai);
QString suKienCon(const QString& suKien, const QString& conLai);
QString suKienDangDien(const QString& suKien);
QString thongBaoNhieu(int soLuong);
QString vessaConLai(int soLuot);
QString dichDaiQua(int toiDa);
QString dichLuatChieu(const QString& nha, const QString& dich);
QString bangXemTruoc(int rong, int cao);
QString phienBan(const QString& phienBan);
QString bangTenMau(const QString& ma);
QString bangNgay(const QDateTime& luc);
// The short processor name under a ring: the model from its series on, or without "Apple ".
QString phuDe(const QString& ten);
// A memory figure in GB: "--" without a finite amount in use, "%.1f GB" without a finite total,
// "%.1f / %.0f GB" with both (printf's rounding, always a point).
QString boNho(std::optional<double> dung, std::optional<double> tong);

bool cungTieng(const QString& a, const QString& b);
QString tenNgonNgu(const QString& ma);
// Characters as a reader sees them: a letter with its accents, or a flag, counts once.
qsizetype soKyTu(const QString& chu);
// The same count, stopping at `toiDa`: a long text is not scanned past what is needed.
qsizetype soKyTu(const QString& chu, qsizetype toiDa);
// The first `toiDa` characters, with an ellipsis in place of the rest when there is a rest;
// fewer when they would take more than 16 code units each (a character made of thousands of
// combining marks is cut among its marks), or more than `donViToiDa` code units in all when given.
QString catKyTu(const QString& chu, qsizetype toiDa, qsizetype donViToiDa = -1);

}  // namespace Chu

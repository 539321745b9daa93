#pragma once
// Release archives for the updater's tests: a signing key made for the test, application folders
// signed with it, and zip archives built from folders plus hand-made (hostile) entries.
#include <QByteArray>
#include <QIODevice>
#include <QList>
#include <QPair>
#include <QString>

#include <fcntl.h>

#include <memory>
#include <optional>

namespace testsupport {

class KhoaKy {
public:
    KhoaKy();  // a fresh Ed25519 key pair
    ~KhoaKy();
    KhoaKy(const KhoaKy&) = delete;
    KhoaKy& operator=(const KhoaKy&) = delete;

    // The raw 32-byte public key.
    QByteArray congKhai() const;
    QByteArray ky(const QByteArray& noiDung) const;
    // Writes the folder's signature file; false when the folder cannot be described.
    bool kyThuMuc(const QString& bundle) const;

private:
    struct Rieng;
    std::unique_ptr<Rieng> d_;
};

// One entry written into an archive as given, names and link targets untouched.
struct MucZip {
    enum class Loai { Tep, ThuMuc, Link };
    QByteArray ten;
    Loai loai = Loai::Tep;
    QByteArray noiDung;  // file bytes, or the link's target
    int cheDo = 0644;
};

// Links made in the given order (name, target), after the folders their names need: for
// chains of links that lead through one another.
QList<MucZip> chuoiLink(const QList<QPair<QByteArray, QByteArray>>& link);

// How an archive carries its names: marked as UTF-8, as a system in a UTF-8 locale writes them
// (a reader refuses such a name that is not UTF-8), or unmarked, as older tools write them, the
// bytes handed on as they stand.
enum class TenZip { danhDauUtf8, khongDanhDau };

// A zip archive of everything below `goc` (names relative to it, links kept as links), then `them`.
QByteArray taoZip(const QString& goc, const QList<MucZip>& them = {}, TenZip ten = TenZip::danhDauUtf8);

// One stored entry of an archive written byte by byte, as no tool writes one: its name, its bytes
// (`noiDung`, then `themKhong` zero bytes never held whole), and the size its headers declare (by
// default the real one).
struct MucTho {
    QByteArray ten;
    QByteArray noiDung;
    std::optional<quint64> khaiBao;
    qint64 themKhong = 0;
};
// A zip archive of `muc`, names marked as UTF-8 or not; with `zip64` every size is in the 64-bit
// extra field. `ghiZipTho` writes it to `ra` as it goes.
void ghiZipTho(QIODevice& ra, const QList<MucTho>& muc, TenZip ten = TenZip::danhDauUtf8, bool zip64 = false);
QByteArray taoZipTho(const QList<MucTho>& muc, TenZip ten = TenZip::danhDauUtf8, bool zip64 = false);

// Every name below `thuMuc`, relative to it, by its bytes; links are not followed.
QList<QByteArray> tenTrenDia(const QString& thuMuc);
// The links below `thuMuc` that the system, following them, takes outside it.
QList<QByteArray> linkRaNgoai(const QString& thuMuc);

// Writes a file, making its folders; `chay` makes it executable.
void ghiTep(const QString& duongDan, const QByteArray& noiDung, bool chay = false);
// Makes an empty file at `duong` (in the open folder `thu`), by the bytes of its name, which need
// not be text.
void taoTepRong(const QByteArray& duong, int thu = AT_FDCWD);

}  // namespace testsupport

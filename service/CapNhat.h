#pragma once
// Keeps the program up to date from the Velmora service: asks for the newest release, downloads
// its archive, checks digest and signature, and hands the folder swap to a small script that
// runs after the program has quit and then starts the new copy.
//
// The installed copy is a self-contained folder named "<something>.app" that holds the executable
// (at any depth), its libraries and resources; it is found from the running executable's path.
#include <QObject>
#include <QString>
#include <QCoro/QCoroTask>

#include <functional>
#include <memory>
#include <optional>
#include <variant>

class ArchiveUnpacker;
class CodeSignature;

class CapNhat : public QObject {
    Q_OBJECT
    Q_PROPERTY(QString trangThai READ trangThai NOTIFY trangThaiDoi)
    Q_PROPERTY(bool dangTai READ dangTai NOTIFY dangTaiDoi)

public:
    // What the updater needs from the world; an empty field takes the running program's own.
    struct MoiTruong {
        // Path of the running executable (this process's by default).
        QString chuongTrinh;
        // The process the swap script waits for before it swaps (this process by default).
        qint64 pid = 0;
        // How the program quits once the script runs (the application's quit by default).
        std::function<void()> thoat;
        // Signature check (by the key this copy was built with) and unpacker; both required.
        std::shared_ptr<const CodeSignature> chuKy;
        std::shared_ptr<const ArchiveUnpacker> giaiNen;
        // The work folder (the program's folder joined with "capnhat" by default).
        QString thuMuc;
        // The most an archive download may bring, when its reply states no smaller size.
        qint64 toiDaTai = 256 << 20;
        // The longest a download may wait for its next byte.
        int imLangTaiMs = 600'000;
        // The whole time a download may take, however its host paces its bytes: a slow line
        // still brings the largest archive, a host that trickles still ends.
        int hanTaiMs = 4 * 3600'000;
    };

    // What an archive may unpack to: its size times `tiLeBung`, but never less than `sanBung`
    // (small archives of small files) nor more than `toiDaBung`.
    static constexpr qint64 tiLeBung = 20;
    static constexpr qint64 sanBung = qint64(64) << 20;
    static constexpr qint64 toiDaBung = qint64(1) << 30;

    explicit CapNhat(MoiTruong moiTruong, QObject* parent = nullptr);
    ~CapNhat() override;

    // The status line, a finished text in the language in force when it was set.
    QString trangThai() const { return trangThai_; }
    // A download and install is under way.
    bool dangTai() const { return dangTai_; }
    // The update work folder.
    QString thuMuc() const;

    // One check (and, when a newer usable release is offered, one update). `tuTay`: the user
    // asked. Returns true only when the swap script was started and the program is quitting.
    // Never throws; a run started while another is in progress returns false at once.
    QCoro::Task<bool> kiem(bool tuTay);

    // Whether version `a` is strictly newer than `b` (first three dotted numbers compared).
    static bool moiHon(const QString& a, const QString& b);

    // The running copy's folder when it can be replaced, else none.
    std::optional<QString> bundleDangChay() const;
    // The same for an executable path: the nearest enclosing folder named "*.app", unless it is
    // a quarantined copy, belongs to the system's package manager, or cannot be moved by the user.
    static std::optional<QString> bundleCua(const QString& chuongTrinh);

    // The file's SHA-256 as 64 lowercase hexadecimal characters; throws std::runtime_error with
    // a description when the file cannot be opened or read.
    static QString sha256(const QString& duongDan);

    // One shell word that the shell takes literally, whatever the text holds.
    static QString trichDan(const QString& s);

    // The swap script: waits for process `pid` to end (at most 30 s), moves `bundle` aside to `cu`,
    // moves `moi` into its place and starts `chuongTrinh` (the executable inside `bundle`); when
    // the swap fails, the old copy is put back and started again. Cleans up `luuTru` and `bung`
    // and itself after a successful swap.
    struct KichBan {
        QString phienBan;
        qint64 pid = 0;
        QString cu;
        QString bundle;
        QString moi;
        QString chuongTrinh;
        QString luuTru;
        QString bung;
    };
    static QString kichBan(const KichBan& k);

signals:
    void trangThaiDoi();
    void dangTaiDoi();

private:
    // One update's names: the offer, the running copy and the work files.
    struct Lan {
        QString phienBan;
        QString url;
        QString sha;
        QString bundle;
        QString thu;
        QString luuTru;
        QString bung;
    };
    // The new copy found in the unpacked archive.
    struct BanMoi {
        QString bundle;
        // The executable's path inside a copy, the same in the old and the new.
        QString tuongDoi;
    };
    // A step's outcome: the status line the run ends with, or none when the step went well.
    using Loi = std::optional<QString>;
    // A failed update's status line: its opening words, and those words with a description.
    static QString tienTo();
    static QString loiMoTa(const QString& moTa);

    QCoro::Task<bool> chayMotLan(bool tuTay);
    QCoro::Task<bool> capNhat(QString phienBan, QString url, QString sha, QString bundle);
    QCoro::Task<bool> layVaThay(Lan lan);
    QCoro::Task<Loi> buocTai(Lan lan);
    QCoro::Task<Loi> buocBam(Lan lan);
    QCoro::Task<Loi> buocBung(Lan lan);
    QCoro::Task<std::variant<BanMoi, QString>> buocTimBan(Lan lan);
    QCoro::Task<Loi> buocKy(BanMoi moi);
    QCoro::Task<bool> buocChay(Lan lan, BanMoi moi);
    QString chuongTrinhDangChay() const;
    bool thatBai(const QString& trangThai);
    void datTrangThai(const QString& v);
    void datDangTai(bool v);

    MoiTruong mt_;
    bool dangChay_ = false;
    QString trangThai_;
    bool dangTai_ = false;
};

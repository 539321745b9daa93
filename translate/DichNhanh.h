#pragma once
// Quick translate: a double tap of Control translates the text selected in any application and
// shows the translation in a bubble or puts it in place of the selection.
#include "app/CongDich.h"
#include "platform/Accessibility.h"
#include "platform/KeyWatch.h"
#include "translate/PhimDup.h"

#include <QObject>
#include <QString>
#include <QCoro/QCoroTask>

#include <functional>
#include <memory>
#include <optional>

class BongDich;
class ClipboardCu;
class DichMay;
class FrontWindow;
class KeyPoster;
class Pasteboard;

class DichNhanh : public QObject, public CongDich {
    Q_OBJECT
    Q_PROPERTY(bool coQuyen READ coQuyen NOTIFY coQuyenDoi)
    Q_PROPERTY(bool bat READ bat WRITE datBat NOTIFY batDoi)
    Q_PROPERTY(QString dichSang READ dichSang WRITE datDichSang NOTIFY dichSangDoi)

public:
    // How long a paste may take to show up in the element, unless the environment says otherwise.
    static constexpr int choDanToiDaMs = 2000;

    // What quick translate reaches the system through.
    struct MoiTruong {
        std::shared_ptr<KeyWatch> phim;
        std::shared_ptr<Accessibility> truyCap;
        std::shared_ptr<KeyPoster> phimGia;
        std::shared_ptr<Pasteboard> banTam;
        std::shared_ptr<FrontWindow> cuaSoTruoc;
        // A monotonic clock in milliseconds; the detector compares intervals only.
        std::function<qint64()> dongHoMs;
        // The run's short pauses; tests may step in during them.
        std::function<QCoro::Task<void>(int ms)> cho;
        // How long a paste may take to show up in the element before it is written back.
        int choDanMs = choDanToiDaMs;
    };

    static constexpr int daiToiDa = 5000;

    DichNhanh(bool bat, const QString& dichSang, MoiTruong moiTruong, QObject* parent = nullptr);
    ~DichNhanh() override;

    bool coQuyen() const override { return coQuyen_; }
    bool bat() const override { return bat_; }
    QString dichSang() const override { return dichSang_; }
    // Each assignment stores the value, then runs the save hook.
    void datBat(bool bat);
    void datDichSang(const QString& ma) override;
    void datLuu(std::function<void()> luu) override { luu_ = std::move(luu); }
    void datDangChoiGame(std::function<bool()> hoi) override { dangChoiGame_ = std::move(hoi); }

    // Tests the permission again (the answer arrives later); re-arms the key watch when it was
    // just granted.
    void kiemQuyen() override;
    // Asks the desktop to turn application accessibility on.
    void xinQuyen() override;
    void theoDoi(QObject* nguoiNghe, std::function<void()> khiDoi) override;
    QCoro::Task<void> kiemQuyenXong();
    QCoro::Task<void> xinQuyenXong();

    bool dangChay() const { return dangChay_; }
    BongDich& bong() const { return *bong_; }

    // The language the translation goes into.
    QString dichSangThuc() const override;
    QCoro::Task<std::optional<KetQua>> dich(QString chu) override;

    // One quick-translate run on the current selection.
    QCoro::Task<void> chay();

    // The source's outer white space around the trimmed translation.
    static QString dauCuoi(const QString& goc, const QString& dich);

signals:
    void coQuyenDoi();
    void batDoi();
    void dichSangDoi();
    // A run ended (tests wait for it).
    void chayXong();

private:
    // One run's findings, and the clipboard as the user had it while the run has its hands on it.
    struct Luot;
    // What looking for the source text came to.
    enum class LayNguon { duoc, chuaChon, daiQua, banTamCham };

    // Each key event goes to the detector; a double tap starts a run.
    void batPhim(const KeyEvent& e);
    void batMoc();
    void tatMoc();
    void datCoQuyen(bool a);
    // The first question, at construction; a check; a request to turn accessibility on.
    enum class Hoi { dau, kiem, xin };
    // Asks the accessibility service and takes the answer.
    QCoro::Task<void> hoiQuyen(Hoi hoi);

    // The run's three steps: the source text, its translation, and the translation put in place
    // of the selection (true) or left for the bubble alone (false).
    QCoro::Task<LayNguon> layNguon(Luot& l);
    QCoro::Task<std::optional<KetQua>> dichNguon(const Luot& l);
    QCoro::Task<bool> datVao(Luot& l, QString ketQua);
    // A message in place of a translation; the run ends.
    void baoLoi(Luot& l, const QString& tin);
    void xong();

    // Waits, at most half a second, for the keys of the double tap to be let go.
    QCoro::Task<void> choNhaPhim();
    // The selection through the copy shortcut, over a clipboard saved whole first.
    QCoro::Task<LayNguon> chepChon(Luot& l);
    // Waits for the copy to change the clipboard; its plain text then, or absent.
    QCoro::Task<std::optional<QString>> choClipboard(qint64 dem0, int msToiDa);
    // A copy that comes after the wait is still the run's own: the clipboard goes back when it
    // comes, within `chepMuonMs`, unless a new run has started.
    QCoro::Task<void> choChepMuon(std::unique_ptr<ClipboardCu> snap);
    static constexpr int chepMuonMs = 1500;
    // The selection is where it was when the run read it.
    QCoro::Task<bool> vanO(const Luot& l);
    // The clipboard saved before the run writes to it, unless `snap` still holds it; false when
    // it could not be saved whole, and then nothing may be written there.
    QCoro::Task<bool> luuBanTam(std::unique_ptr<ClipboardCu>& snap);
    // Puts the translation in place of the element's selection and sees that it stands there;
    // when it does not, the element's text goes back as it was. True when replaced.
    QCoro::Task<bool> thayKiem(AccessibleElement phanTu, AccessibleText truoc, QString ketQua,
                               std::unique_ptr<ClipboardCu>& snap);
    // Pastes and waits for the element to show `mong`; true when it did.
    QCoro::Task<bool> danKiem(AccessibleElement phanTu, QString mong);
    // Writes the element's text back to `goc` where it differs now.
    QCoro::Task<void> datLai(AccessibleElement phanTu, QString goc);
    // Copies the selection again: true when it still holds the source.
    QCoro::Task<bool> vanChon(QString nguon, std::unique_ptr<ClipboardCu>& snap);
    // Pastes the translation over a copied selection; true when the paste went out.
    QCoro::Task<bool> dan(QString ketQua, std::unique_ptr<ClipboardCu>& snap);

    MoiTruong mt_;
    bool coQuyen_ = false;
    // Permission questions asked so far; only the latest one's answer is taken.
    int lanHoi_ = 0;
    bool bat_ = true;
    QString dichSang_;
    std::function<void()> luu_;
    std::function<bool()> dangChoiGame_ = [] { return false; };
    PhimDup phimDup_;
    bool dangChay_ = false;
    std::unique_ptr<DichMay> may_;
    std::unique_ptr<BongDich> bong_;
};

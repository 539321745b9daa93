/*
 * Turns a double tap of Control into a run that finds the selected text, translates it, and either
 * replaces the selection or leaves the result in a bubble. A run reads the source through
 * accessibility first and falls back to a copy through the clipboard; a Luot carries its findings
 * from step to step. The steps are coroutines, and the object may be destroyed while one waits, so
 * members are used after a wait only once a QPointer shows the object still there. dangChay_
 * admits one run at a time, and a clipboard snapshot, if one was taken, is asked to restore itself
 * before the run ends.
 */
#include "translate/DichNhanh.h"

#include "core/Chu.h"
#include "core/NgonNgu.h"
#include "platform/FrontWindow.h"
#include "platform/KeyPoster.h"
#include "platform/Pasteboard.h"
#include "translate/BongDich.h"
#include "translate/ClipboardCu.h"
#include "translate/DichMay.h"
#include "translate/NhatKy.h"

#include <QDeadlineTimer>
#include <QPointer>
#include <QCoro/QCoroTimer>

#include <chrono>

namespace {

QString giaoDienMa() {
    return NgonNgu::laViet() ? QStringLiteral("vi") : QStringLiteral("en");
}

QCoro::Task<void> choThat(int ms) {
    co_await QCoro::sleepFor(std::chrono::milliseconds(ms));
}

// A steady clock, so a change of the system time cannot distort the interval between two taps.
qint64 dongHoDon() {
    return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

QString chuSach(const QString& s) {
    return s.trimmed();
}

QString tinDangDich() {
    return NgonNgu::chon(QStringLiteral("Đang dịch…"), QStringLiteral("Translating…"));
}

QString tinChuaChon() {
    return NgonNgu::chon(QStringLiteral("Bôi đen đoạn cần dịch trước, rồi bấm Control hai lần."),
                         QStringLiteral("Select the text first, then press Control twice."));
}

QString tinBanTamCham() {
    return NgonNgu::chon(
        QStringLiteral("Không chép được đoạn đã chọn: ứng dụng đang giữ clipboard trả lời quá chậm."),
        QStringLiteral("Couldn't copy the selection — the app holding the clipboard answers too slowly."));
}

QString tinKhongDich() {
    return NgonNgu::chon(QStringLiteral("Không dịch được, kiểm tra mạng rồi thử lại."),
                         QStringLiteral("Couldn't translate — check your connection and try again."));
}

QString tinChiHien() {
    return NgonNgu::chon(QStringLiteral("Bấm vào đây để chép bản dịch"),
                         QStringLiteral("Click to copy the translation"));
}

QString tinDaThay() {
    return NgonNgu::chon(QStringLiteral("Đã thay bằng bản dịch · ⌘Z để hoàn tác"),
                         QStringLiteral("Replaced with the translation · ⌘Z to undo"));
}

// Stores the value, tells of a change, then runs the save hook.
template <typename T, typename Bao> void datRoiLuu(T& o, const T& moi, Bao baoDoi, const std::function<void()>& luu) {
    // Compared before the assignment, which overwrites the old value. Listeners are told after it,
    // so they read the new value. The save hook, when set, runs even if nothing changed.
    const bool doi = moi != o;
    o = moi;
    if (doi) baoDoi();
    if (luu) luu();
}

}  // namespace

DichNhanh::DichNhanh(bool bat, const QString& dichSang, MoiTruong moiTruong, QObject* parent)
    : QObject(parent), mt_(std::move(moiTruong)), bat_(bat), dichSang_(dichSang) {
    // Hooks left empty get the real clock and pause. This comes before the key watch starts,
    // because batPhim calls the clock on each event.
    if (!mt_.dongHoMs) mt_.dongHoMs = dongHoDon;
    if (!mt_.cho) mt_.cho = choThat;
    may_ = std::make_unique<DichMay>();
    bong_ = std::make_unique<BongDich>(mt_.banTam);
    batMoc();
    // The permission arrives from the accessibility service a moment later.
    hoiQuyen(Hoi::dau);
}

DichNhanh::~DichNhanh() {
    // Stops the watch while the members its events reach still exist.
    tatMoc();
}

void DichNhanh::datBat(bool bat) {
    datRoiLuu(
        bat_, bat, [this] { emit batDoi(); }, luu_);
}

void DichNhanh::datDichSang(const QString& ma) {
    datRoiLuu(
        dichSang_, ma, [this] { emit dichSangDoi(); }, luu_);
}

// ---- key watch and permission ----

void DichNhanh::batMoc() {
    // A watch already running is left as it is, so repeated calls do not start it twice. The
    // callback holds a QPointer, so an event delivered after destruction is dropped.
    if (!mt_.phim || mt_.phim->running()) return;
    QPointer<DichNhanh> self(this);
    mt_.phim->start([self](const KeyEvent& e) {
        if (self) self->batPhim(e);
    });
}

void DichNhanh::tatMoc() {
    if (mt_.phim && mt_.phim->running()) mt_.phim->stop();
}

void DichNhanh::datCoQuyen(bool a) {
    if (a == coQuyen_) return;
    coQuyen_ = a;
    emit coQuyenDoi();
}

void DichNhanh::kiemQuyen() {
    // The task is discarded on purpose: a QCoro task starts at once and runs on without its
    // handle. Code that must know when the answer is in awaits kiemQuyenXong.
    kiemQuyenXong();
}

QCoro::Task<void> DichNhanh::kiemQuyenXong() {
    return hoiQuyen(Hoi::kiem);
}

void DichNhanh::xinQuyen() {
    xinQuyenXong();
}

void DichNhanh::theoDoi(QObject* nguoiNghe, std::function<void()> khiDoi) {
    // One callback serves all three signals, so a change of two properties calls it twice. The
    // listener is the connection's context object: its destruction ends the connections.
    for (const auto tin : {&DichNhanh::coQuyenDoi, &DichNhanh::batDoi, &DichNhanh::dichSangDoi})
        connect(this, tin, nguoiNghe, khiDoi);
}

QCoro::Task<void> DichNhanh::xinQuyenXong() {
    return hoiQuyen(Hoi::xin);
}

QCoro::Task<void> DichNhanh::hoiQuyen(Hoi hoi) {
    if (!mt_.truyCap) co_return;
    QPointer<DichNhanh> self(this);
    // Numbers the question so that a late answer can be recognised: if question 2 is asked while 1
    // is pending, answer 1 finds lanHoi_ at 2 and is dropped, whichever comes first.
    const int lan = ++lanHoi_;
    // A copy of the pointer keeps the service alive through the wait, even if this object goes.
    const std::shared_ptr<Accessibility> truyCap = mt_.truyCap;
    // Each question awaited on its own statement: GCC 12 frees a task chosen by ?: twice.
    bool a = false;
    if (hoi == Hoi::xin) {
        const bool tra = co_await truyCap->requestTrust();
        a = tra;
    } else {
        const bool tra = co_await truyCap->trusted();
        a = tra;
    }
    // A question asked meanwhile knows better.
    if (!self || lan != lanHoi_) co_return;
    // Newly granted: the key watch starts afresh (the first answer finds it just started).
    if (hoi != Hoi::dau && a && !coQuyen_) {
        tatMoc();
        batMoc();
    }
    // Stored after the restart test above, which compares the answer with the previous permission.
    datCoQuyen(a);
    // Settings open just for an explicit request that was not granted; a plain check does not
    // bring them up.
    if (hoi == Hoi::xin && !coQuyen_) truyCap->openSettings();
}

void DichNhanh::batPhim(const KeyEvent& e) {
    const qint64 bayGio = mt_.dongHoMs();
    // Only the Controls go into the trail: which other keys a user presses is nobody's business.
    if (e.type == KeyEvent::Type::ModifierChanged && e.key != KeyEvent::Key::Other)
        qCDebug(nhatKyTranslate) << "Quick translate: Control"
                                 << (e.key == KeyEvent::Key::LeftControl ? "left" : "right") << "modifiers"
                                 << e.modifiers << "at" << bayGio << "ms";
    // The detector gets each event, even while the feature is off, so its view of the keys has no
    // gaps. The switch is looked at once a double tap is complete.
    if (!phimDup_.nhan(e, bayGio)) return;
    if (!bat_) {
        qCDebug(nhatKyTranslate) << "Quick translate: a double Control while switched off";
        return;
    }
    chay();
}

// ---- translation ----

QString DichNhanh::dichSangThuc() const {
    const QString ui = giaoDienMa();
    // A choice that is malformed or equals the interface language gives way to the other of the
    // two: with a Vietnamese interface "en" stays "en", while "vi" becomes "en"; with an English
    // interface "en" becomes "vi".
    if (DichMay::laMaNgonNgu(dichSang_) && !Chu::cungTieng(dichSang_, ui)) return dichSang_;
    return NgonNgu::laViet() ? QStringLiteral("en") : QStringLiteral("vi");
}

QCoro::Task<std::optional<DichNhanh::KetQua>> DichNhanh::dich(QString chu) {
    QPointer<DichNhanh> self(this);
    // One deadline for the whole translation, however many calls it takes.
    const QDeadlineTimer han(DichMay::hanDichMs);
    const QString s1 = dichSangThuc();
    // The first call also serves to learn the source language. With a Vietnamese interface and
    // "en" as the target, Vietnamese text keeps this English result.
    const std::optional<DichMay::CapDich> r = co_await may_->google(chu, s1, han);
    if (!r || !self) co_return std::nullopt;
    const QString ui = giaoDienMa();
    std::optional<KetQua> kq;
    // Text in a language other than the interface's is translated again, into the interface
    // language: with a Vietnamese interface and target "en", Japanese text ends up in Vietnamese.
    // The second call gets what is left of the same deadline, and its failure fails the whole
    // translation.
    if (!Chu::cungTieng(r->tu, ui) && !Chu::cungTieng(dichSangThuc(), ui)) {
        const std::optional<DichMay::CapDich> r2 = co_await may_->google(chu, ui, han);
        if (!r2) co_return std::nullopt;
        kq = KetQua{r2->chu, r2->tu, ui};
    } else {
        kq = KetQua{r->chu, r->tu, dichSangThuc()};
    }
    // A blank translation would put nothing in place of the text: it is a failure, for the run
    // and the self-test alike.
    if (chuSach(kq->chu).isEmpty()) co_return std::nullopt;
    co_return kq;
}

// ---- the run ----

QString DichNhanh::dauCuoi(const QString& goc, const QString& dich) {
    qsizetype dau = 0;
    while (dau < goc.size() && goc.at(dau).isSpace()) ++dau;
    // Stopping at `dau` keeps an all-blank source from having its white space counted on both
    // sides. For "  Hello\n" and "Xin chào" the result is "  Xin chào\n".
    qsizetype cuoi = goc.size();
    while (cuoi > dau && goc.at(cuoi - 1).isSpace()) --cuoi;
    return goc.left(dau) + dich.trimmed() + goc.mid(cuoi);
}

QCoro::Task<std::optional<QString>> DichNhanh::choClipboard(qint64 dem0, int msToiDa) {
    if (msToiDa < 1) co_return std::nullopt;
    QPointer<DichNhanh> self(this);
    const std::shared_ptr<Pasteboard> banTam = mt_.banTam;
    const auto cho = mt_.cho;
    int w = 0;
    // Looks after each 30 ms pause: with a limit of 600 the twentieth look finds w at 570 and
    // gives up, after 600 ms of pauses. A change ends the loop, and the text is read one pause
    // later.
    for (;;) {
        co_await cho(30);
        if (!self) co_return std::nullopt;
        if (banTam->changeCount() != dem0) break;
        if (w + 30 >= msToiDa) co_return std::nullopt;
        w += 30;
    }
    co_await cho(30);
    if (!self) co_return std::nullopt;
    const std::optional<QString> chu = co_await banTam->readText(std::chrono::milliseconds(ClipboardCu::hanMs));
    co_return chu;
}

QCoro::Task<void> DichNhanh::choChepMuon(std::unique_ptr<ClipboardCu> snap) {
    QPointer<DichNhanh> self(this);
    const auto cho = mt_.cho;
    // Up to 50 pauses of 30 ms. The snapshot belongs to this coroutine, since the run that took it
    // has already ended.
    for (int w = 0; w < chepMuonMs; w += 30) {
        co_await cho(30);
        // A new run takes the clipboard as it finds it.
        if (!self || dangChay_) co_return;
        if (!snap->chuaDoi()) {
            // Must precede khoiPhuc, which otherwise takes the change for the user's own copy and
            // writes nothing.
            snap->ghiNhan();
            snap->khoiPhuc();
            co_return;
        }
    }
}

// Lives in the frame of chay, so the steps can hold a reference to it across their waits.
struct DichNhanh::Luot {
    // A copy, whose shared pointers keep the services alive while a step waits, even if the object
    // is destroyed.
    MoiTruong mt;
    // The window in front when the run started.
    std::optional<FrontWindowInfo> truoc;
    // A terminal is in front: it is sent no copy shortcut and its selection is not replaced.
    bool dongLenh = false;
    // The focused element as accessibility gave it, with or without its text.
    std::optional<AccessibleSelection> sel;
    // The source with its outer white space, needed for exact comparison with the selection and by
    // dauCuoi.
    QString nguon;
    // True when accessibility gave the source, false when a copy did; this decides how the
    // selection is checked again before replacing.
    bool quaTruyCap = false;
    // Null until a step needs the clipboard.
    std::unique_ptr<ClipboardCu> snap;
};

QCoro::Task<void> DichNhanh::chay() {
    if (dangChay_ || dangChoiGame_()) {
        qCDebug(nhatKyTranslate) << "Quick translate: no run," << (dangChay_ ? "one is running" : "a game is on");
        co_return;
    }
    QPointer<DichNhanh> self(this);
    Luot l;
    l.mt = mt_;
    l.truoc = l.mt.cuaSoTruoc ? l.mt.cuaSoTruoc->current() : std::nullopt;
    l.dongLenh = l.truoc && l.truoc->terminal;
    if (l.dongLenh) qCDebug(nhatKyTranslate) << "Quick translate: a terminal in front," << l.truoc->appId;
    // Raised before the first wait, so a second double tap during any later wait is turned away at
    // the top.
    dangChay_ = true;

    co_await choNhaPhim();
    if (!self) co_return;
    const LayNguon lay = co_await layNguon(l);
    if (!self) co_return;
    if (lay != LayNguon::duoc) {
        baoLoi(l, lay == LayNguon::daiQua       ? Chu::dichDaiQua(daiToiDa)
                  : lay == LayNguon::banTamCham ? tinBanTamCham()
                                                : tinChuaChon());
        co_return;
    }

    const std::optional<KetQua> r = co_await dichNguon(l);
    if (!self) co_return;
    if (!r) {
        baoLoi(l, tinKhongDich());
        co_return;
    }

    const QString ketQua = dauCuoi(l.nguon, r->chu);
    const bool thay = co_await datVao(l, ketQua);
    if (!self) co_return;
    // khoiPhuc decides for itself whether to write: it leaves the clipboard alone if the user
    // copied something since.
    if (l.snap) l.snap->khoiPhuc();
    // The bubble shows the translation in both cases; just the last line tells whether the
    // selection was replaced.
    bong_->hienBanDich(Chu::tenNgonNgu(r->tu) + QStringLiteral(" → ") + Chu::tenNgonNgu(r->sang), ketQua,
                       thay ? tinDaThay() : tinChiHien());
    xong();
}

void DichNhanh::xong() {
    // The flag goes down last, and the tests hear of it.
    dangChay_ = false;
    // Sent with the flag already down, so a listener that starts another run is not refused.
    emit chayXong();
}

void DichNhanh::baoLoi(Luot& l, const QString& tin) {
    // The clipboard goes back first.
    if (l.snap) l.snap->khoiPhuc();
    bong_->hienThongBao(tin);
    xong();
    // A whole snapshot on an unchanged clipboard means a requested copy may still arrive. The
    // watch for it starts after xong, because choChepMuon gives up when it finds dangChay_ set. It
    // takes the snapshot over, leaving l.snap null.
    if (l.snap && l.snap->du() && l.snap->chuaDoi()) choChepMuon(std::move(l.snap));
}

QCoro::Task<void> DichNhanh::choNhaPhim() {
    const std::shared_ptr<KeyPoster> phimGia = mt_.phimGia;
    const auto cho = mt_.cho;
    constexpr quint32 boTro = KeyModifier::Shift | KeyModifier::Control | KeyModifier::Alt | KeyModifier::Super;
    // At most 20 pauses of 25 ms, 500 ms in all; the run then goes on even if a key is still down.
    // Without a key poster there is no wait.
    for (int i = 0; i < 20 && phimGia && (phimGia->heldModifiers() & boTro); ++i) co_await cho(25);
}

QCoro::Task<DichNhanh::LayNguon> DichNhanh::layNguon(Luot& l) {
    QPointer<DichNhanh> self(this);
    if (l.mt.truyCap) {
        std::optional<AccessibleSelection> doc = co_await l.mt.truyCap->focusedSelection();
        // This value is not shown to the user: chay finds the object gone and leaves first.
        if (!self) co_return LayNguon::chuaChon;
        l.sel = std::move(doc);
    }
    // A selection of white space alone counts as none. l.sel is kept even so, as its element and
    // editable state are used when the translation is put in place.
    l.quaTruyCap = l.sel && !chuSach(l.sel->text).isEmpty();
    if (l.quaTruyCap) {
        l.nguon = l.sel->text;
    } else {
        qCDebug(nhatKyTranslate) << "Quick translate: nothing selected via accessibility, a copy is tried";
        // Terminals get no copy shortcut.
        if (l.dongLenh || !l.mt.banTam) co_return LayNguon::chuaChon;
        const LayNguon chep = co_await chepChon(l);
        if (chep != LayNguon::duoc) co_return chep;
    }
    // One limit for both ways of getting the text: 5000 characters pass, 5001 are too long.
    co_return Chu::soKyTu(l.nguon) > daiToiDa ? LayNguon::daiQua : LayNguon::duoc;
}

QCoro::Task<DichNhanh::LayNguon> DichNhanh::chepChon(Luot& l) {
    QPointer<DichNhanh> self(this);
    std::unique_ptr<ClipboardCu> luu = co_await ClipboardCu::luu(l.mt.banTam);
    if (!self) co_return LayNguon::chuaChon;
    l.snap = std::move(luu);
    // What could not be saved whole is not written over, not even by a copy.
    if (!l.snap->du()) {
        qCInfo(nhatKyTranslate) << "Quick translate: the clipboard could not be saved whole, no copy";
        co_return LayNguon::banTamCham;
    }
    // Read before the shortcut is sent: taken later, it could already include a quick copy, and
    // choClipboard would wait for a second change that does not come.
    const qint64 c = l.mt.banTam->changeCount();
    if (l.mt.phimGia) l.mt.phimGia->postControlChord('c');
    const std::optional<QString> s = co_await choClipboard(c, 600);
    if (!self) co_return LayNguon::chuaChon;
    // Whatever the copy brought (text or not), it is the run's own.
    if (l.mt.banTam->changeCount() != c) l.snap->ghiNhan();
    if (!s || chuSach(*s).isEmpty()) {
        qCDebug(nhatKyTranslate) << "Quick translate: the copy brought no text";
        co_return LayNguon::chuaChon;
    }
    l.nguon = *s;
    co_return LayNguon::duoc;
}

QCoro::Task<std::optional<DichNhanh::KetQua>> DichNhanh::dichNguon(const Luot& l) {
    bong_->hienThongBao(tinDangDich(), true);
    std::optional<KetQua> r = co_await dich(l.nguon);
    co_return r;
}

QCoro::Task<bool> DichNhanh::datVao(Luot& l, QString ketQua) {
    QPointer<DichNhanh> self(this);
    const std::optional<FrontWindowInfo> b = l.mt.cuaSoTruoc ? l.mt.cuaSoTruoc->current() : std::nullopt;
    // Compares processes, not windows: absent both times counts as unchanged, absent once as
    // changed. Movement within one application is left to vanO.
    const bool doiApp = l.truoc.has_value() != b.has_value() || (l.truoc && b && l.truoc->pid != b->pid);
    const std::optional<bool> suaDuoc = l.sel ? l.sel->editable : std::nullopt;
    // An explicit "not editable" stops the replacement; an unknown state does not.
    if ((suaDuoc && !*suaDuoc) || l.dongLenh || doiApp) {
        qCDebug(nhatKyTranslate) << "Quick translate: shown only; read-only field" << (suaDuoc && !*suaDuoc)
                                 << "terminal" << l.dongLenh << "another application in front" << doiApp;
        co_return false;
    }
    // The user may have moved on while the service answered: replace only where the text still is.
    const bool vanDo = co_await vanO(l);
    if (!self) co_return false;
    if (!vanDo) {
        qCDebug(nhatKyTranslate) << "Quick translate: shown only, the selection is no longer where it was";
        co_return false;
    }

    // The element's text around the selection, when it gives it: the replacement is then checked
    // and never left half done.
    std::optional<AccessibleText> truoc;
    if (l.sel && l.mt.truyCap) {
        std::optional<AccessibleText> t = co_await l.mt.truyCap->textOf(l.sel->element);
        if (!self) co_return false;
        // The text is kept just when its selected range is exactly the source: in "say hello" a
        // selection from 4 to 9 gives mid(4, 5), "hello". Otherwise the unchecked paste below is
        // used.
        if (t && t->text.mid(t->selectionStart, t->selectionEnd - t->selectionStart) == l.nguon) truoc = std::move(t);
    }
    if (truoc) {
        const bool thay = co_await thayKiem(l.sel->element, *truoc, ketQua, l.snap);
        co_return thay;
    }
    if (l.sel) qCDebug(nhatKyTranslate) << "Quick translate: the field's text was not read, the translation is pasted";
    // A copied selection must still be there, or the paste lands in whatever the user clicked.
    if (!l.quaTruyCap) {
        const bool con = co_await vanChon(l.nguon, l.snap);
        if (!self || !con) co_return false;
    }
    // On this path true means that the paste was sent, not that the text was seen to arrive.
    const bool daDan = co_await dan(ketQua, l.snap);
    if (!daDan) qCDebug(nhatKyTranslate) << "Quick translate: shown only, nothing could be pasted";
    co_return daDan;
}

QCoro::Task<bool> DichNhanh::vanO(const Luot& l) {
    // With no element to compare, the front window stands in for it; 0 stands for no window, so
    // none before and none now counts as the same place.
    if (!l.sel || !l.mt.truyCap) {
        const std::optional<FrontWindowInfo> b = l.mt.cuaSoTruoc ? l.mt.cuaSoTruoc->current() : std::nullopt;
        co_return (l.truoc ? l.truoc->window : 0) == (b ? b->window : 0);
    }
    const std::optional<AccessibleSelection> lai = co_await l.mt.truyCap->focusedSelection();
    // The text is compared just when accessibility supplied it. A copied source has no such text
    // to match, so datVao has vanChon check it before pasting.
    co_return lai && lai->element == l.sel->element && (!l.quaTruyCap || lai->text == l.nguon);
}

// Quick translate's replacement: the translation pasted, or written through accessibility, in
// place of the selection, checked where the field gives its text, and written back when it did
// not land.
#include "translate/DichNhanh.h"

#include "platform/KeyPoster.h"
#include "platform/Pasteboard.h"
#include "translate/ClipboardCu.h"
#include "translate/NhatKy.h"

#include <QDeadlineTimer>
#include <QPointer>

#include <algorithm>

QCoro::Task<bool> DichNhanh::luuBanTam(std::unique_ptr<ClipboardCu>& snap) {
    // A copy the user made meanwhile is what the clipboard goes back to afterwards.
    if (snap && snap->conCuaChay()) co_return snap->du();
    std::unique_ptr<ClipboardCu> luu = co_await ClipboardCu::luu(mt_.banTam);
    snap = std::move(luu);
    co_return snap->du();
}

QCoro::Task<bool> DichNhanh::thayKiem(AccessibleElement phanTu, AccessibleText truoc, QString ketQua,
                                      std::unique_ptr<ClipboardCu>& snap) {
    QPointer<DichNhanh> self(this);
    const std::shared_ptr<Accessibility> truyCap = mt_.truyCap;
    const QString mong = truoc.text.left(truoc.selectionStart) + ketQua + truoc.text.mid(truoc.selectionEnd);
    // A paste is one step for the editor's undo; the accessibility service's delete and insert
    // are two (Qt's line edit even forgets its history), so it is used only without keys, or
    // where the clipboard could not be saved whole.
    if (mt_.phimGia && mt_.banTam) {
        const bool du = co_await luuBanTam(snap);
        if (!self) co_return false;
        if (du) {
            mt_.banTam->setText(ketQua);
            snap->ghiNhan();
            if (mt_.phimGia->postControlChord('v')) {
                const bool thay = co_await danKiem(phanTu, mong);
                if (!self) co_return false;
                if (!thay)
                    qCInfo(nhatKyTranslate)
                        << "Quick translate: the paste did not land in time, the text is written back";
                if (!thay) co_await datLai(phanTu, truoc.text);
                co_return thay;
            }
        }
        qCDebug(nhatKyTranslate) << "Quick translate: no paste (clipboard saved whole" << du
                                 << "), the text is set through accessibility";
    }
    const bool thay = co_await truyCap->replaceText(phanTu, truoc.selectionStart, truoc.selectionEnd, ketQua);
    if (!self) co_return false;
    const std::optional<AccessibleText> t = co_await truyCap->textOf(phanTu);
    if (!self) co_return false;
    if (thay && t && t->text == mong) co_return true;
    qCDebug(nhatKyTranslate) << "Quick translate: the field did not take the text through accessibility; set" << thay
                             << "read back" << t.has_value();
    co_await datLai(phanTu, truoc.text);
    co_return false;
}

QCoro::Task<bool> DichNhanh::danKiem(AccessibleElement phanTu, QString mong) {
    QPointer<DichNhanh> self(this);
    const std::shared_ptr<Accessibility> truyCap = mt_.truyCap;
    const auto cho = mt_.cho;
    // Counted in steps, and bounded whole too: each look at the field can itself take a while.
    const int toiDa = mt_.choDanMs;
    const QDeadlineTimer han(toiDa);
    for (int w = 0; w < toiDa && !han.hasExpired(); w += 50) {
        co_await cho(50);
        if (!self) co_return false;
        const std::optional<AccessibleText> t = co_await truyCap->textOf(phanTu);
        if (!self) co_return false;
        if (t && t->text == mong) co_return true;
    }
    co_return false;
}

QCoro::Task<void> DichNhanh::datLai(AccessibleElement phanTu, QString goc) {
    QPointer<DichNhanh> self(this);
    const std::shared_ptr<Accessibility> truyCap = mt_.truyCap;
    const std::optional<AccessibleText> t = co_await truyCap->textOf(phanTu);
    if (!self || !t || t->text == goc) co_return;
    // Only the stretch that differs is written back, never splitting a surrogate pair.
    const QString& bay = t->text;
    const qsizetype ngan = std::min(bay.size(), goc.size());
    qsizetype dau = 0;
    while (dau < ngan && bay.at(dau) == goc.at(dau)) ++dau;
    if (dau > 0 && goc.at(dau - 1).isHighSurrogate()) --dau;
    qsizetype cuoi = 0;
    while (cuoi < ngan - dau && bay.at(bay.size() - 1 - cuoi) == goc.at(goc.size() - 1 - cuoi)) ++cuoi;
    if (cuoi > 0 && goc.at(goc.size() - cuoi).isLowSurrogate()) --cuoi;
    const bool xong =
        co_await truyCap->replaceText(phanTu, dau, bay.size() - cuoi, goc.mid(dau, goc.size() - cuoi - dau));
    Q_UNUSED(xong);
}

QCoro::Task<bool> DichNhanh::vanChon(QString nguon, std::unique_ptr<ClipboardCu>& snap) {
    QPointer<DichNhanh> self(this);
    const MoiTruong mt = mt_;
    if (!mt.phimGia || !mt.banTam) co_return false;
    const bool du = co_await luuBanTam(snap);
    if (!self || !du) co_return false;
    const qint64 c = mt.banTam->changeCount();
    if (!mt.phimGia->postControlChord('c')) co_return false;
    const std::optional<QString> s = co_await choClipboard(c, 600);
    if (!self) co_return false;
    // Whatever the copy brought (text or not), it is the run's own.
    if (mt.banTam->changeCount() != c) snap->ghiNhan();
    co_return s == nguon;
}

QCoro::Task<bool> DichNhanh::dan(QString ketQua, std::unique_ptr<ClipboardCu>& snap) {
    QPointer<DichNhanh> self(this);
    const MoiTruong mt = mt_;
    if (!mt.banTam || !mt.phimGia) co_return false;
    const bool du = co_await luuBanTam(snap);
    if (!self || !du) co_return false;
    mt.banTam->setText(ketQua);
    snap->ghiNhan();
    if (!mt.phimGia->postControlChord('v')) co_return false;
    co_await mt.cho(700);
    co_return true;
}

// The hub's actions: hardware inventory and upload, login item, browser, assistant panel, the
// older agent, and the dashboard's operations.
#include "app/Khay.h"

#include "app/CongBang.h"
#include "app/CongManHinh.h"
#include "app/CongVessa.h"
#include "app/KieuBang.h"
#include "core/Chu.h"
#include "core/NgonNgu.h"
#include "core/ViecCham.h"
#include "measure/Game.h"
#include "measure/PhanCung.h"
#include "platform/HardwareReport.h"
#include "platform/LoginItem.h"
#include "platform/RunningApps.h"
#include "service/MayChu.h"
#include "service/TaiKhoan.h"

#include <QFuture>
#include <QJsonArray>
#include <QPointer>
#include <QSet>
#include <QStringList>
#include <QtConcurrent/QtConcurrentRun>
#include <QCoro/QCoroFuture>

// Carries out the hub's one-off requests and publishes their results through dat, which sends its
// signals only when a value really changes. The hardware read and the process search run on
// workers that capture only the shared platform object, and their coroutines touch the hub again
// only after conSong confirms it still exists. Dashboard choices live in the settings: each change
// edits a copy of caiDat_ and passes it to datCaiDat, and khoiPhucBang can show the board again
// from them.
QString Khay::tomTatCauHinh(const QList<MonCauHinh>& mon) {
    if (mon.isEmpty()) return QStringLiteral("—");
    QStringList phan;
    // A maker already at the start of the model is not repeated: "Samsung" with "Samsung SSD 990
    // PRO" gives the model alone, while "Apple" with "M4 Max" gives "Apple M4 Max".
    for (const MonCauHinh& m : mon)
        phan.append(m.hang.isEmpty() || m.model.startsWith(m.hang) ? m.model : m.hang + QLatin1Char(' ') + m.model);
    return phan.join(QStringLiteral(" · "));
}

QCoro::Task<void> Khay::docCauHinh() {
    const QPointer<Khay> self(this);
    const std::shared_ptr<HardwareReport> bao = pt_.phanCung;
    if (!bao) co_return;
    QFuture<PhanCung::KetQua> viec = QtConcurrent::run([bao]() -> PhanCung::KetQua {
        try {
            return PhanCung::doc(*bao);
        } catch (...) {
            // A read that throws becomes an empty result, which is still published: the list is
            // empty and the summary line shows "—".
            return {};
        }
    });
    PhanCung::KetQua kq = co_await viec;
    if (!conSong(self)) co_return;
    dat(cauHinh_, std::optional<CauHinhMay>(CauHinhMay{kq.laptop, kq.mon}), &Khay::cauHinhDoi);
    dat(cauHinhTt_, tomTatCauHinh(kq.mon), &Khay::cauHinhTtDoi);
}

QCoro::Task<void> Khay::guiCauHinh() {
    if (!cauHinh_) co_return;
    const QPointer<Khay> self(this);
    QJsonArray mon;
    for (const MonCauHinh& m : cauHinh_->mon) mon.append(m.json());
    const int soMon = co_await mayChu_->guiCauHinh(cauHinh_->laptop, mon);
    if (!conSong(self)) co_return;
    // A negative count means the upload failed: the message takes the summary's place and the page
    // is not opened. Zero still counts as sent.
    if (soMon < 0) {
        dat(cauHinhTt_,
            NgonNgu::chon(QStringLiteral("Không gửi được cấu hình, thử lại sau."),
                          QStringLiteral("Couldn't send the hardware list, try again later.")),
            &Khay::cauHinhTtDoi);
        co_return;
    }
    dat(cauHinhTt_, Chu::cauHinhDaGui(soMon), &Khay::cauHinhTtDoi);
    taiKhoan_->moWeb(mayChu_->goc() + QStringLiteral("/tai-khoan?muc=rigset&tuPc=1"));
}

void Khay::datTuChay(bool bat) {
    if (!pt_.tuChay) return;
    // A refusal is not shown: the switch follows what the system now says.
    pt_.tuChay->setEnabled(bat);
    dat(tuChay_, pt_.tuChay->enabled(), &Khay::tuChayDoi);
}

void Khay::mo(const QString& diaChi) {
    taiKhoan_->moWeb(diaChi);
}

void Khay::moVessa() {
    const auto bayGio = pt_.dongHo();
    // One key press can arrive twice; it must toggle once.
    if (moVessaLuc_ && bayGio - *moVessaLuc_ <= std::chrono::milliseconds(400)) return;
    // Set only by accepted calls, so ignored ones do not stretch the guard: calls at 0, 300 and
    // 500 ms toggle at 0 and 500.
    moVessaLuc_ = bayGio;
    if (vessa_) {
        if (vessa_->dangHien())
            vessa_->dong();
        else
            vessa_->mo();
        return;
    }
    if (!pt_.vessa) return;
    const QPointer<Khay> self(this);
    // The panel is built once and then kept; later toggles only show or hide it. If the factory
    // returns nothing, a later call tries again.
    vessa_ = pt_.vessa(
        *taiKhoan_, [self]() -> std::optional<QJsonObject> { return conSong(self) ? self->pcJson() : std::nullopt; },
        [self] {
            if (conSong(self) && self->moTaiKhoan) self->moTaiKhoan();
        });
    if (vessa_) vessa_->mo();
}

std::optional<QJsonObject> Khay::pcJson() const {
    // Before the first reading there is nothing to attach, so the caller gets none rather than an
    // object of nulls.
    if (!soDo_) return std::nullopt;
    QJsonObject o = soDo_->json();
    o.remove(QStringLiteral("luc"));
    o.insert(QStringLiteral("fps"), QJsonValue::Null);
    const auto& phien = game_->dangChoi();
    o.insert(QStringLiteral("game"), phien ? QJsonValue(phien->ten) : QJsonValue(QJsonValue::Null));
    return o;
}

QCoro::Task<void> Khay::dongTevrikAgentCu() {
    const std::shared_ptr<RunningApps> apps = pt_.ungDung;
    if (!apps) co_return;
    const QPointer<Khay> self(this);
    QFuture<bool> viec = QtConcurrent::run(ViecCham::ho(), [apps]() -> bool {
        try {
            // Known by its application identifier where the desktop tells it, else by its program name.
            QList<RunningApp> ds = apps->withBundleId(QString::fromLatin1(tevrikAgentId));
            ds += apps->withBundleId(QString::fromLatin1(tevrikAgentTen));
            // A copy found by both lookups is listed twice; the set of process ids makes sure it
            // is asked once.
            QSet<qint32> daXin;
            for (const RunningApp& app : ds) {
                if (daXin.contains(app.pid)) continue;
                daXin.insert(app.pid);
                apps->terminate(app.pid);
            }
            // True means a copy was found, not that it has quit: the outcome of terminate is not
            // looked at.
            return !ds.isEmpty();
        } catch (...) {
            return false;
        }
    });
    const bool daXin = co_await viec;
    if (!daXin || !conSong(self)) co_return;
    dat(daDongTevrikCu_, true, &Khay::daDongTevrikCuDoi);
}

// ---- The dashboard ----

QList<ManHinh> Khay::danhSachManHinh() const {
    return pt_.manHinh ? pt_.manHinh->danhSach() : QList<ManHinh>{};
}

void Khay::khoiPhucBang() {
    if (!caiDat_.bangBat) return;
    for (const ManHinh& m : danhSachManHinh()) {
        if (m.ma == caiDat_.bangMan) {
            moBang(m);
            return;
        }
    }
}

QList<MucMenu> Khay::menuBang() {
    const QPointer<Khay> self(this);
    QList<MucMenu> menu;
    for (const ManHinh& m : danhSachManHinh()) {
        MucMenu muc;
        muc.ten = m.tenHien();
        // The saved display outlives a switch-off, so the row is marked only while the board is
        // really shown.
        muc.danhDau = bangDangHien_ && caiDat_.bangMan == m.ma;
        // The display is looked up again when chosen: one unplugged since does nothing.
        muc.viec = [self, ma = m.ma] {
            if (!conSong(self)) return;
            for (const ManHinh& hienTai : self->danhSachManHinh())
                if (hienTai.ma == ma) return self->moBang(hienTai);
        };
        menu.append(muc);
    }
    menu.append(MucMenu::nganCach());
    MucMenu mau;
    mau.ten = NgonNgu::chon(QStringLiteral("Mẫu"), QStringLiteral("Style"));
    for (const KieuBang& k : KieuBang::tatCa()) {
        MucMenu muc;
        muc.ten = Chu::bangTenMau(k.ma);
        muc.danhDau = caiDat_.bangMau == k.ma;
        muc.viec = [self, ma = k.ma] {
            if (conSong(self)) self->datMauBang(ma);
        };
        mau.con.append(muc);
    }
    menu.append(mau);
    menu.append(MucMenu::nganCach());
    MucMenu tat;
    tat.ten = NgonNgu::chon(QStringLiteral("Tắt dashboard"), QStringLiteral("Turn off dashboard"));
    tat.viec = [self] {
        if (conSong(self)) self->tatBang();
    };
    menu.append(tat);
    return menu;
}

void Khay::moBang(const ManHinh& manHinh) {
    CaiDat c = caiDat_;
    c.bangMan = manHinh.ma;
    // The display is saved before the switch, so settings that newly turn the board on already
    // name the right display.
    datCaiDat(c);
    c.bangBat = true;
    datCaiDat(c);
    if (!cuaSoBang_ && pt_.cuaSoBang) cuaSoBang_ = pt_.cuaSoBang(*this);
    // Without a window the choice stays saved, but bangDangHien_ is left as it was.
    if (!cuaSoBang_) return;
    cuaSoBang_->hienTren(manHinh);
    dat(bangDangHien_, true, &Khay::bangDangHienDoi);
}

void Khay::tatBang() {
    if (cuaSoBang_) cuaSoBang_->an();
    CaiDat c = caiDat_;
    c.bangBat = false;
    datCaiDat(c);
    dat(bangDangHien_, false, &Khay::bangDangHienDoi);
}

void Khay::datMauBang(const QString& ma) {
    CaiDat c = caiDat_;
    // The code saved is that of the style theoMa returns, not the text passed in.
    c.bangMau = KieuBang::theoMa(ma).ma;
    datCaiDat(c);
}

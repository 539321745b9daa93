// The tray's dashboard submenu: a row per display, the styles, and the switch-off.
#include "app/Khay.h"

#include "core/Chu.h"
#include "core/NgonNgu.h"
#include "dashboard/model/KieuBang.h"

#include <QPointer>

// Builds the submenu afresh from the hub's state at the time of the call, so the marks are fixed
// values and a later change shows only in a newly built menu. Choosing a row leads to moBang,
// datMauBang or tatBang through a weak pointer, because the menu's actions can outlive the hub.
QList<MucMenu> Khay::menuBang() {
    const QPointer<Khay> self(this);
    QList<MucMenu> menu;
    for (const ManHinh& m : danhSachManHinh()) {
        MucMenu muc;
        muc.ten = m.tenHien();
        // The saved display is kept after a switch-off, so its row is marked only while the board
        // is shown.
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

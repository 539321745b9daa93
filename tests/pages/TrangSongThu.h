#pragma once
// The page fixture with a member account on the fake service: a snapshot to serve, a hub that
// starts signed in and has read it, and the avatar it downloads.
#include <QJsonArray>

#include "TrangThu.h"
#include "service/TaiKhoan.h"
#include "support/AnhMau.h"

namespace trangthu {

class TrangSongThu : public TrangThu {
protected:
    // The avatar's colour, found again in renders.
    static inline const QColor mauAnh{20, 160, 220};

    static QJsonObject thanhVien() {
        return QJsonObject{{"ten", "Linh"},
                           {"handle", "linh"},
                           {"anh", ""},
                           {"hang", QJsonObject{{"thu", 12}, {"tong", 500}}},
                           {"level", QJsonObject{{"level", 7}, {"exp", 0.5}}},
                           {"kc", 250.8},
                           {"chuaDoc", 3},
                           {"thongBao", QJsonArray{}},
                           {"sapToi", QJsonArray{}}};
    }

    static QByteArray png() { return testsupport::anhMau(QSize(8, 8), mauAnh); }

    // Serves `tt` (with the avatar) and builds a hub that starts with a token.
    void taoDaDangNhap(QJsonObject tt = thanhVien()) {
        fake.reply("GET", QStringLiteral("/anh.png"), Reply::raw(200, png(), "image/png"));
        tt.insert("anh", fake.url() + QStringLiteral("/anh.png"));
        fake.reply("GET", QStringLiteral("/api/thiet-bi/tai-khoan"), Reply::json(200, tt));
        khaythu::ghiToken(khaythu::tokenMau);
        tao();
        TaiKhoan* tk = khay->taiKhoan();
        ASSERT_TRUE(testsupport::spinUntil([&] { return tk->moi() && !tk->anh().isNull(); }));
    }

    // Runs `kiem(daDangNhap, vi, cs, ten)` for every way a page is rendered: signed out and signed
    // in, with a reading and the inventory at hand, in Vietnamese and English, light and dark;
    // `ten` names the render ("vao-vi", "ra-en", ...).
    template <typename F>
    void quaMoiCach(F kiem) {
        for (const bool daDangNhap : {false, true}) {
            khay.reset();
            if (daDangNhap)
                taoDaDangNhap();
            else
                tao();
            ASSERT_TRUE(testsupport::spinUntil([&] { return khay->cauHinh().has_value(); }));
            chayDen(2);
            for (const char* ngon : {"vi", "en"}) {
                NgonNgu::datCaiDat(QString::fromLatin1(ngon));
                for (const GiaoDien::CheDo cs : {GiaoDien::CheDo::sang, GiaoDien::CheDo::toi}) {
                    const QString ten = QLatin1String(daDangNhap ? "vao-" : "ra-") + QLatin1String(ngon);
                    SCOPED_TRACE(ten.toStdString() + (cs == GiaoDien::CheDo::sang ? " light" : " dark"));
                    kiem(daDangNhap, QLatin1String(ngon) == QLatin1String("vi"), cs, ten);
                }
            }
        }
    }
};

}  // namespace trangthu

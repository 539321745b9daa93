#pragma once
// The page fixture with a member account on the fake service: the account and its avatar served,
// a snapshot to serve, and a hub that starts signed in and has read it.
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

    static inline const QString duongTaiKhoan = QStringLiteral("/api/thiet-bi/tai-khoan");

    // Serves an avatar of one colour at /anh.png.
    void phucVuAnh(const QColor& mau = mauAnh) {
        fake.reply("GET", QStringLiteral("/anh.png"),
                   Reply::raw(200, testsupport::anhMau(QSize(8, 8), mau), "image/png"));
    }

    // The service answers account reads with `tt`, its avatar the one at /anh.png.
    void traLoi(QJsonObject tt) {
        tt.insert("anh", fake.url() + QStringLiteral("/anh.png"));
        fake.reply("GET", duongTaiKhoan, Reply::json(200, tt));
    }
    void traLoi(const ThongTin& t) { traLoi(t.json()); }

    // Serves `tt` (with the avatar) and builds a hub that starts with a token.
    void taoDaDangNhap(QJsonObject tt = thanhVien()) {
        phucVuAnh();
        traLoi(std::move(tt));
        khaythu::ghiToken(khaythu::tokenMau);
        tao();
        TaiKhoan* tk = khay->taiKhoan();
        ASSERT_TRUE(testsupport::spinUntil([&] { return tk->moi() && !tk->anh().isNull(); }));
    }

    // Runs `kiem(daDangNhap, vi, cs, ten)` for every way a page is rendered: signed out and signed
    // in, with a reading and the inventory at hand, in Vietnamese and English, light and dark;
    // `ten` names the render ("vao-vi", "ra-en", ...).
    template <typename F> void quaMoiCach(F kiem) {
        for (const bool daDangNhap : {false, true}) {
            khay.reset();
            if (daDangNhap)
                taoDaDangNhap();
            else
                tao();
            ASSERT_TRUE(testsupport::spinUntil([&] { return khay->cauHinh().has_value(); }));
            chayDen(2);
            quaNgonNguVaCheDo([&](const QString& ngon, GiaoDien::CheDo cs) {
                SCOPED_TRACE(daDangNhap ? "signed in" : "signed out");
                kiem(daDangNhap, ngon == QLatin1String("vi"), cs, QLatin1String(daDangNhap ? "vao-" : "ra-") + ngon);
            });
        }
    }
};

}  // namespace trangthu

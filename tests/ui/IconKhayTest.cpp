#include "ui/GiaoDien.h"
#include "ui/IconKhay.h"

#include <QPainter>
#include <gtest/gtest.h>

namespace {

// A logo 132 × 168 pixels: an opaque square in its middle, transparent around it.
QImage logoMau() {
    QImage logo(132, 168, QImage::Format_ARGB32_Premultiplied);
    logo.fill(Qt::transparent);
    QPainter p(&logo);
    p.fillRect(QRect(33, 42, 66, 84), QColor(120, 40, 200));
    return logo;
}

}  // namespace

TEST(IconKhay, TintedLogoWithThePinkDotWhileUnread) {
    const QImage logo = logoMau();
    const qreal w = 132.0 * 18 / 168;  // the logo's width at 18 points high
    const QColor hong(236, 72, 153);
    struct Truong {
        int chuaDoc;
        bool toi;
    };
    for (const Truong t : {Truong{0, false}, Truong{0, true}, Truong{3, false}, Truong{3, true}}) {
        SCOPED_TRACE(testing::Message() << t.chuaDoc << (t.toi ? " dark" : " light"));
        const QImage a = IconKhay::ve(logo, t.chuaDoc, t.toi, 2);
        ASSERT_FALSE(a.isNull());
        EXPECT_EQ(a.height(), 36);
        EXPECT_EQ(a.width(), int(std::ceil((t.chuaDoc ? w + 4 : w) * 2)));
        // The logo takes the panel's tint, not its own colour; outside its shape nothing.
        const QColor giua = a.pixelColor(int(w), 18);
        EXPECT_EQ(giua, t.toi ? QColor(Qt::white) : QColor(Qt::black));
        EXPECT_EQ(a.pixelColor(1, 1).alpha(), 0);
        // The dot's middle is at the logo's right edge, 4 points down from the top.
        const QColor cham = a.pixelColor(int(w * 2), 8);
        if (t.chuaDoc) {
            EXPECT_EQ(cham, hong);
            EXPECT_EQ(a.pixelColor(int((w + 2) * 2), 20).alpha(), 0);  // below the dot, beside the logo
        } else {
            EXPECT_NE(cham, hong);
        }
    }
    EXPECT_TRUE(IconKhay::ve(QImage(), 3, true).isNull());
}

TEST(IconKhay, TheShippedLogoGivesAnIcon) {
    const QImage logo = GiaoDien::logoSm();
    ASSERT_FALSE(logo.isNull());
    const QString thuMuc = qEnvironmentVariable("QUORVEL_PNG_DIR");
    for (const int chuaDoc : {0, 3})
        for (const bool toi : {false, true}) {
            const QImage a = IconKhay::ve(logo, chuaDoc, toi, 4);
            ASSERT_FALSE(a.isNull());
            EXPECT_EQ(a.height(), 72);
            if (!thuMuc.isEmpty())
                a.save(thuMuc + QStringLiteral("/icon-khay-%1-%2.png").arg(chuaDoc).arg(toi ? "toi" : "sang"));
        }
}

// Drawing only the tiles a new snapshot changes, over the previous frame, gives the frame drawn
// whole.
#include "dashboard/BangPhuView.h"

#include <QImage>
#include <QPainter>
#include <gtest/gtest.h>

namespace {

using O = BangPhuView::O;

QImage khungMoi(const QSizeF& co) {
    QImage anh(co.toSize(), QImage::Format_RGB32);
    anh.fill(Qt::magenta);
    return anh;
}

DuLieuBang sau(const DuLieuBang& truoc) {
    DuLieuBang du = truoc;
    SoDo d = *du.d;
    d.cpuDo = *d.cpuDo + 7.4;
    d.cpuTai = *d.cpuTai + 20;
    du.d = d;
    du.mangRa = *du.mangRa * 3;
    du.lichSu.append(du.lichSu.takeFirst());
    du.bayGio = du.bayGio.addSecs(1);
    return du;
}

TEST(BangVeLai, TilesTheSnapshotChanges) {
    const DuLieuBang a = DuLieuBang::mau();
    EXPECT_TRUE(BangPhuView::oDoi(a, a, 5, 5).isEmpty());
    // The demo board plays a game: its play time moves with every second.
    DuLieuBang b = a;
    b.bayGio = a.bayGio.addSecs(1);
    EXPECT_TRUE(BangPhuView::oDoi(a, b, 5, 5).contains(O::game));
    DuLieuBang c = a;
    c.mangVao = *a.mangVao + 1;
    EXPECT_EQ(BangPhuView::oDoi(a, c, 5, 5), QList<O>{O::boNho});
    DuLieuBang d = a;
    d.lichSu.removeFirst();
    EXPECT_EQ(BangPhuView::oDoi(a, d, 5, 5), QList<O>{O::bieuDo});
    SoDo s = *a.d;
    s.gpuDo = 72.0;
    DuLieuBang e = a;
    e.d = s;
    EXPECT_EQ(BangPhuView::oDoi(a, e, 5, 5), QList<O>{O::gpu});
    // Without music the clock tile shows the uptime, whose minute can turn on its own.
    DuLieuBang f = a;
    f.nhacTen.reset();
    EXPECT_EQ(BangPhuView::oDoi(f, f, 5, 6), QList<O>{O::gio});
}

TEST(BangVeLai, PartialFrameEqualsWholeFrame) {
    const DuLieuBang a = DuLieuBang::mau();
    const DuLieuBang b = sau(a);
    for (const QSizeF co : {QSizeF(1920, 480), QSizeF(1280, 800), QSizeF(600, 1000)}) {
        for (const QString& ma : {QStringLiteral("toi"), QStringLiteral("neon"), QStringLiteral("sang")}) {
            SCOPED_TRACE(qPrintable(ma + QStringLiteral(" ") + QString::number(co.width())));
            BangPhuView bang(KieuBang::theoMa(ma), a);
            bang.datGioChay([] { return qint64(3600); });
            QImage dan = khungMoi(co);
            {
                QPainter p(&dan);
                bang.ve(p, co);
            }
            const QRegion vung = bang.vungVeLai(co, BangPhuView::oDoi(a, b, 60, 60));
            ASSERT_FALSE(vung.isEmpty());
            EXPECT_NE(vung.boundingRect(), QRect(QPoint(0, 0), co.toSize()));
            bang.datDuLieu(b);
            {
                QPainter p(&dan);
                bang.ve(p, co, vung);
            }
            BangPhuView moi(KieuBang::theoMa(ma), b);
            moi.datGioChay([] { return qint64(3600); });
            QImage ca = khungMoi(co);
            {
                QPainter p(&ca);
                moi.ve(p, co);
            }
            int khac = 0;
            for (int y = 0; y < ca.height(); ++y)
                for (int x = 0; x < ca.width(); ++x) khac += ca.pixel(x, y) != dan.pixel(x, y);
            EXPECT_EQ(khac, 0);
        }
    }
}

// A glowing ring keeps its glow between frames and strokes again only around the part of the arc
// that moved: each step of a walk of readings, up and down, across quarters and round to the full
// ring, gives the pixels of the glow drawn afresh (the board drawn at another size in between,
// which the kept glow does not fit).
TEST(BangVeLai, KeptGlowEqualsFreshGlow) {
    const QSizeF co(1920, 480);
    const auto khung = [](const QSizeF& c) {
        QImage anh((c * 2).toSize(), QImage::Format_ARGB32_Premultiplied);
        anh.setDevicePixelRatio(2);
        return anh;
    };
    const DuLieuBang a = DuLieuBang::mau();
    BangPhuView bang(KieuBang::theoMa(QStringLiteral("neon")), a);
    bang.datGioChay([] { return qint64(3600); });
    QImage dan = khung(co);
    QImage ca = khung(co);
    QImage khac = khung(QSizeF(1280, 800));
    const auto ve = [&bang](QImage& anh, const QSizeF& c) {
        QPainter p(&anh);
        bang.ve(p, c);
    };
    ve(dan, co);
    for (const auto& [cpu, gpu] : {std::pair{41.3, 66.0}, std::pair{41.9, 66.4}, std::pair{12.0, 99.7},
                                   std::pair{88.2, 100.0}, std::pair{87.6, 3.1}, std::pair{24.9, 50.2}}) {
        SCOPED_TRACE(cpu);
        DuLieuBang du = a;
        SoDo d = *du.d;
        d.cpuDo = cpu;
        d.gpuDo = gpu;
        du.d = d;
        bang.datDuLieu(du);
        ve(dan, co);
        ve(khac, QSizeF(1280, 800));
        ve(ca, co);
        // The rings' tiles, where the glow is.
        int sai = 0;
        for (const BangPhuView::O_& o : BangPhuView::boTri(co)) {
            if (o.loai != O::gpu && o.loai != O::cpu) continue;
            const QRect t(o.r.x() * 2, o.r.y() * 2, o.r.width() * 2, o.r.height() * 2);
            for (int y = t.top(); y <= t.bottom(); ++y)
                for (int x = t.left(); x <= t.right(); ++x) sai += ca.pixel(x, y) != dan.pixel(x, y);
        }
        EXPECT_EQ(sai, 0);
    }
}

}  // namespace

// Long texts in views, as the main thread pays for them: a wrapped text of 1 MB (a notification,
// an assistant answer) and a one-line text of 10 MB (a name in the top bar, on the account page)
// laid out and drawn the first time and then on every later tick; the quick-translate bubble
// with 10 M characters shown and drawn; the account page's notification list opened with 10,000
// notifications (made, laid out at the page's width and its first screen drawn), and a tick with
// a notification of 1 MB on it.
// Then texts from outside as they reach each view that shows them: 1 MB without a space (plain
// letters, one letter under a million accents, or every letter under 40; for the bubble also
// letters under ten marks from fonts far down the fallback list) in a notification, the
// event pill on a tick, the account page's name and play-time rows, the sidebar's account box and
// the bubble, each from the service's reply to the drawn view (the cut where the texts come in
// included).
#include "ChayBench.h"
#include "app/DongSuKien.h"
#include "pages/HoSoGame.h"
#include "pages/MucThongBao.h"
#include "ui/OTaiKhoan.h"
#include "translate/BongDich.h"
#include "ui/ChuVe.h"
#include "ui/VienPc.h"
#include "ui/VienSuKien.h"

#include <QApplication>
#include <QImage>
#include <QPainter>

#include <benchmark/benchmark.h>

#include <array>
#include <memory>

#if __has_include("service/GonThongTin.h")
#include "service/GonThongTin.h"
#define CO_CAT 1
#else
#define CO_CAT 0
#endif

namespace {

constexpr int rongTrang = 704;

QString chuDai(qsizetype n) {
    const QString tu = QStringLiteral("Nhiệt độ máy cao quá mức cho phép, hãy kiểm tra quạt. ");
    QString s;
    s.reserve(n + tu.size());
    while (s.size() < n) s += tu;
    s.truncate(n);
    return s;
}

// Draws what a window `w × h` shows of the widget, from its top.
void ve(QWidget& w, int rong, int cao) {
    QImage dich(rong, cao, QImage::Format_ARGB32_Premultiplied);
    dich.fill(Qt::transparent);
    w.render(&dich, QPoint(), QRegion(0, 0, rong, cao), QWidget::RenderFlags());
    benchmark::DoNotOptimize(dich.constBits());
}

std::unique_ptr<ChuVe> chuXuongDong(const QString& chu) {
    auto v = std::make_unique<ChuVe>(chu, 13.5);
    v->setXuongDong(true);
    return v;
}

// A tick with a 1 MB wrapped text already shown: the layout asks its height, the view is drawn.
void BM_ChuXuongDong1MBNhip(benchmark::State& st) {
    const QString chu = chuDai(1 << 20);
    auto v = chuXuongDong(chu);
    // What a layout asks the first time.
    benchmark::DoNotOptimize(v->sizeHint());
    v->resize(rongTrang, v->heightForWidth(rongTrang));
    ve(*v, rongTrang, 600);
    for (auto _ : st) {
        v->setChu(chu);
        benchmark::DoNotOptimize(v->heightForWidth(rongTrang));
        benchmark::DoNotOptimize(v->sizeHint());
        ve(*v, rongTrang, 600);
    }
}
BENCHMARK(BM_ChuXuongDong1MBNhip)->Unit(benchmark::kMillisecond)->Iterations(3);

// The first showing of a 1 MB wrapped text.
void BM_ChuXuongDong1MBDauTien(benchmark::State& st) {
    const QString chu = chuDai(1 << 20);
    for (auto _ : st) {
        auto v = chuXuongDong(chu);
        benchmark::DoNotOptimize(v->sizeHint());
        v->resize(rongTrang, v->heightForWidth(rongTrang));
        ve(*v, rongTrang, 600);
    }
}
BENCHMARK(BM_ChuXuongDong1MBDauTien)->Unit(benchmark::kMillisecond)->Iterations(1);

// A tick with a 10 MB one-line text (a name): set again, measured, drawn.
void BM_ChuMotDong10MBNhip(benchmark::State& st) {
    const QString chu = chuDai(10 << 20);
    ChuVe v(chu, 22);
    v.resize(400, 30);
    for (auto _ : st) {
        v.setChu(chu);
        benchmark::DoNotOptimize(v.sizeHint());
        ve(v, 400, 30);
    }
}
BENCHMARK(BM_ChuMotDong10MBNhip)->Unit(benchmark::kMillisecond)->Iterations(3);

// The top bar's pills on a tick with a 10 MB event line and machine name.
void BM_VienDai10MBNhip(benchmark::State& st) {
    const QString chu = chuDai(10 << 20);
    VienSuKien suKien(chu, false);
    VienPc pc(chu, QStringLiteral("CPU 50° · GPU 40°"), true);
    suKien.resize(300, 34);
    pc.resize(300, 34);
    for (auto _ : st) {
        suKien.setChu(chu);
        pc.setTen(chu);
        benchmark::DoNotOptimize(suKien.sizeHint());
        benchmark::DoNotOptimize(pc.sizeHint());
        ve(suKien, 300, 34);
        ve(pc, 300, 34);
    }
}
BENCHMARK(BM_VienDai10MBNhip)->Unit(benchmark::kMillisecond)->Iterations(3);

// The bubble with a 10 M-character translation: shown (measured), then drawn.
void BM_BongDich10MBHien(benchmark::State& st) {
    const QString chu = chuDai(10'000'000);
    BongModel m;
    m.dat(QStringLiteral("Dịch nhanh"), chu, QStringLiteral("Bấm để chép"), true);
    BongView v(m, {});
    v.resize(BongView::rong, 260);
    benchmark::DoNotOptimize(v.caoVua());
    ve(v, BongView::rong, 260);
    for (auto _ : st) {
        benchmark::DoNotOptimize(v.caoVua());
        ve(v, BongView::rong, 260);
    }
}
BENCHMARK(BM_BongDich10MBHien)->Unit(benchmark::kMillisecond)->Iterations(3);

// Opening the account page's notifications with 10,000 of them.
void BM_ThongBao10000Mo(benchmark::State& st) {
    QList<ThongTin::ThongBao> ds;
    for (int i = 0; i < 10'000; ++i) {
        ThongTin::ThongBao tb;
        tb.id = QString::number(i);
        tb.noiDung = QStringLiteral("Bạn có lời mời tham gia giải đấu mới số ") + QString::number(i);
        tb.luc = QStringLiteral("2025-03-04T05:06:07Z");
        ds.append(tb);
    }
    for (auto _ : st) {
        MucThongBao muc;
        muc.datDs(ds);
        const int cao = muc.heightForWidth(rongTrang);
        muc.resize(rongTrang, cao > 0 ? cao : muc.sizeHint().height());
        ve(muc, rongTrang, 600);
    }
}
BENCHMARK(BM_ThongBao10000Mo)->Unit(benchmark::kMillisecond)->Iterations(1);

// A tick with a notification of 1 MB on the account page: its first screen drawn again.
void BM_ThongBao1MBNhip(benchmark::State& st) {
    ThongTin::ThongBao tb;
    tb.id = QStringLiteral("dai");
    tb.noiDung = chuDai(1 << 20);
    tb.luc = QStringLiteral("2025-03-04T05:06:07Z");
    MucThongBao muc;
    muc.datDs({tb});
    muc.resize(rongTrang, muc.heightForWidth(rongTrang));
    ve(muc, rongTrang, 600);
    for (auto _ : st) {
        muc.datDs({tb});
        benchmark::DoNotOptimize(muc.heightForWidth(rongTrang));
        ve(muc, rongTrang, 600);
    }
}
BENCHMARK(BM_ThongBao1MBNhip)->Unit(benchmark::kMillisecond)->Iterations(3);

// 1 MB in one piece: kind 0 plain letters, kind 1 one letter under a million accents, kind 2
// every letter under 40 accents (more than a letter keeps), kind 3 the same with a mark the
// usual fonts lack (found through the font fallback, mark by mark); kinds 4 and 5 as many marks
// as a letter keeps, all from fonts far down the fallback list: Latin letters under Thai tone
// marks, and Mende Kikakui letters under Mende marks.
QString khongCach(int loai) {
    if (loai == 0) return QString(1 << 20, QLatin1Char('x'));
    if (loai == 1) return QStringLiteral("a") + QString((1 << 20) - 1, QChar(0x0301));
    if (loai == 4 || loai == 5) {
        QString s;
        s.reserve((1 << 20) + 32);
        for (int i = 0; s.size() < (1 << 20); ++i) {
            if (loai == 4) {
                s += QChar(u'a' + i % 26);
                for (int d = 0; d < 10; ++d) s += QChar(char16_t(0x0E48 + (i + d) % 4));
            } else {
                s += QString::fromUcs4(std::array{char32_t(0x1E800 + i % 0xC5)}.data(), 1);
                for (int d = 0; d < 10; ++d)
                    s += QString::fromUcs4(std::array{char32_t(0x1E8D0 + (i + d) % 7)}.data(), 1);
            }
        }
        return s;
    }
    return (QStringLiteral("a") + QString(39, QChar(loai == 2 ? 0x0301 : 0x1DC0))).repeated((1 << 20) / 40);
}

// The snapshot as the account model holds it after a read.
ThongTin vao(ThongTin t) {
#if CO_CAT
    return gonThongTin(std::move(t));
#else
    return t;
#endif
}

ThongTin::ThongBao thongBao(const QString& noiDung) {
    ThongTin::ThongBao tb;
    tb.id = QStringLiteral("dai");
    tb.noiDung = noiDung;
    tb.luc = QStringLiteral("2025-03-04T05:06:07Z");
    return tb;
}

// The account page opening on a notification of 1 MB without a space.
void BM_NgoaiThongBaoMo(benchmark::State& st) {
    const QString chu = khongCach(int(st.range(0)));
    for (auto _ : st) {
        ThongTin t;
        t.thongBao = {thongBao(chu)};
        const ThongTin moi = vao(std::move(t));
        MucThongBao muc;
        muc.datDs(moi.thongBao);
        muc.resize(rongTrang, muc.heightForWidth(rongTrang));
        ve(muc, rongTrang, 600);
    }
}
BENCHMARK(BM_NgoaiThongBaoMo)->DenseRange(0, 3)->Unit(benchmark::kMillisecond)->Iterations(1);

// A tick with an open boss of 1 MB in its name: the line computed, the pill set and drawn.
void BM_NgoaiVienSuKienNhip(benchmark::State& st) {
    ThongTin t;
    t.boss = ThongTin::Boss{khongCach(int(st.range(0))), true, QStringLiteral("2025-03-04T05:06:07Z"),
                            QStringLiteral("2099-03-04T05:06:07Z"), std::nullopt};
    const std::optional<ThongTin> moi = vao(std::move(t));
    VienSuKien vien(QString(), false);
    vien.resize(300, 34);
    qint64 giay = 0;
    for (auto _ : st) {
        const auto dong = DongSuKien::tinh(moi, QDateTime::currentDateTimeUtc().addSecs(giay), giay);
        ++giay;
        vien.setChu(dong ? dong->chu : QString());
        benchmark::DoNotOptimize(vien.sizeHint());
        ve(vien, 300, 34);
    }
}
BENCHMARK(BM_NgoaiVienSuKienNhip)->DenseRange(0, 3)->Unit(benchmark::kMillisecond)->Iterations(3);

// The account page's header name, the sidebar's account box and a play-time row with a name
// of 1 MB: read in, set, measured and drawn.
void BM_NgoaiTenTaiKhoan(benchmark::State& st) {
    const QString chu = khongCach(int(st.range(0)));
    for (auto _ : st) {
        ThongTin t;
        t.ten = chu;
        ThongTin::HoSo h;
        h.ngay = 7;
        h.tongPhut = 60;
        h.theoGame = {{chu, 60, 1, std::nullopt}};
        t.hoSo = h;
        const ThongTin moi = vao(std::move(t));
        ChuVe ten(moi.ten, 22, QFont::DemiBold);
        ten.resize(500, 30);
        benchmark::DoNotOptimize(ten.sizeHint());
        ve(ten, 500, 30);
        OTaiKhoan o([] {});
        o.datTaiKhoan(true, moi.ten, QImage());
        o.resize(OTaiKhoan::rong, OTaiKhoan::cao);
        ve(o, OTaiKhoan::rong, OTaiKhoan::cao);
        HoSoGame hs;
        hs.datHoSo(*moi.hoSo);
        hs.resize(rongTrang, hs.heightForWidth(rongTrang) > 0 ? hs.heightForWidth(rongTrang) : hs.sizeHint().height());
        ve(hs, rongTrang, 400);
    }
}
BENCHMARK(BM_NgoaiTenTaiKhoan)->DenseRange(0, 3)->Unit(benchmark::kMillisecond)->Iterations(1);

// The bubble showing a translation of 1 MB without a space.
void BM_NgoaiBongDich(benchmark::State& st) {
    const QString chu = khongCach(int(st.range(0)));
    for (auto _ : st) {
        BongModel m;
        m.dat(QStringLiteral("Dịch nhanh"), chu, QStringLiteral("Bấm để chép"), true);
        BongView v(m, {});
        v.resize(BongView::rong, 260);
        benchmark::DoNotOptimize(v.caoVua());
        ve(v, BongView::rong, 260);
    }
}
BENCHMARK(BM_NgoaiBongDich)->DenseRange(0, 5)->Unit(benchmark::kMillisecond)->Iterations(1);

}  // namespace

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    return chayBench<QApplication>(argc, argv);
}

// Every page, the five dashboard styles and the assistant panel, drawn by the real program in
// one scheme and language per test. The PNGs stay in the build folder's tests/captures to look at.
#include "ChayQuorvel.h"

#include "dashboard/model/KieuBang.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

struct Kieu {
    const char* cheDo;  // "sang" or "toi"
    const char* ngonNgu;
};

void PrintTo(const Kieu& k, std::ostream* os) {
    *os << k.cheDo << " " << k.ngonNgu;
}

class ChupTatCa : public ::testing::TestWithParam<Kieu> {};

}  // namespace

TEST_P(ChupTatCa, EveryViewToPng) {
    const Kieu k = GetParam();
    const QString duoi = QStringLiteral("-%1-%2.png").arg(QLatin1String(k.cheDo), QLatin1String(k.ngonNgu));
    QStringList tuyChon{QString::fromLatin1(k.ngonNgu)};
    if (QLatin1String(k.cheDo) == QLatin1String("sang")) tuyChon << QStringLiteral("sang");
    // Drawn into a folder of this run's own, so a second copy of the suite beside it cannot
    // replace a picture before it is checked; then kept where people look at them.
    const QString thuMuc = QStringLiteral(QUORVEL_CAPTURE_DIR);
    ASSERT_TRUE(QDir().mkpath(thuMuc));
    QTemporaryDir rieng;
    ASSERT_TRUE(rieng.isValid());

    struct Viec {
        QString ten;
        QStringList args;
        QSize pixel;
    };
    QList<Viec> viec;
    for (const char* trang : {"tongquan", "domay", "dich", "bang", "taikhoan", "chung"})
        viec.append({QStringLiteral("trang-") + QLatin1String(trang),
                     QStringList{"--chup", QString(), QString::fromLatin1(trang), "1100"} + tuyChon,
                     {2160, 2200}});
    for (const KieuBang& kb : KieuBang::tatCa())
        viec.append({QStringLiteral("bang-") + kb.ma,
                     QStringList{"--chup-bang", QString(), "1024", "384", kb.ma} + tuyChon,
                     {2048, 768}});
    viec.append({QStringLiteral("vessa"), QStringList{"--chup-vessa", QString()} + tuyChon, {1040, 1120}});

    chupthu::Nhom nhom;
    for (Viec& v : viec) {
        v.args[1] = rieng.filePath(v.ten + duoi);
        chupthu::Lan& l = nhom.them();
        l.args = v.args;
    }
    // The page captures wait with the hub running: they go first, side by side.
    ASSERT_TRUE(chupthu::chay(nhom, 6));
    for (qsizetype i = 0; i < viec.size(); ++i) {
        const Viec& v = viec.at(i);
        const chupthu::Lan& l = nhom[i];
        EXPECT_EQ(l.ma, 0) << v.ten.toStdString() << l.ra.toStdString() << l.loi.toStdString();
        EXPECT_EQ(QImage(v.args.at(1)).size(), v.pixel) << v.ten.toStdString();
        const QString giu = thuMuc + QLatin1Char('/') + v.ten + duoi;
        QFile::remove(giu);
        QFile::copy(v.args.at(1), giu);
    }
}

INSTANTIATE_TEST_SUITE_P(SchemesAndLanguages, ChupTatCa,
                         ::testing::Values(Kieu{"toi", "vi"}, Kieu{"toi", "en"}, Kieu{"sang", "vi"},
                                           Kieu{"sang", "en"}),
                         [](const ::testing::TestParamInfo<Kieu>& i) {
                             return std::string(i.param.cheDo) + "_" + i.param.ngonNgu;
                         });

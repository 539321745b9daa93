// The panel with an answer from the service as long as a reply can carry: shown cut with "…",
// without the line breaks at its ends, still selectable, and the list ends at it.
#include "assistant/VessaModel.h"
#include "assistant/VessaView.h"

#include "core/Luat.h"
#include "core/NgonNguTam.h"
#include "service/BiMat.h"
#include "service/MayChu.h"
#include "service/TaiKhoan.h"
#include "support/ChupThu.h"
#include "support/FakeMachineIdentity.h"
#include "support/FakeNetworkAddresses.h"
#include "support/FakeSecretStore.h"
#include "support/FakeVelmora.h"
#include "support/SyncWait.h"
#include "ui/ChuVe.h"
#include "ui/GiaoDien.h"
#include "ui/KitThu.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QClipboard>
#include <QDir>
#include <QFile>
#include <QScrollArea>
#include <QScrollBar>
#include <QTest>

using GiaoDien::CheDo;
using testsupport::FakeVelmora;

namespace {

// Starts with a token on disk, so the model opens without the sign-in line and the list holds just
// the question and its answer.
class VessaViewDai : public ::testing::Test {
protected:
    FakeVelmora fake;
    std::unique_ptr<MayChu> may;
    std::unique_ptr<TaiKhoan> tk;

    QString fileToken() const { return QDir(Luat::thuMucTevrik()).filePath("token.txt"); }

    void SetUp() override {
        fake.useAsService();
        QDir().mkpath(Luat::thuMucTevrik());
        QFile f(fileToken());
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("tok-aaaaaaaaaaaaaaaaaaaaaaaa");
        // f lives until SetUp ends, so it is closed by hand: the token must be on disk before the
        // objects below are built.
        f.close();
        auto kho = std::make_shared<FakeSecretStore>();
        kho->hold(QByteArray(64, 'a'));
        may =
            std::make_unique<MayChu>(std::make_shared<FakeMachineIdentity>(), std::make_shared<FakeNetworkAddresses>(),
                                     std::make_shared<BiMat>(kho, QDir::temp().filePath("bi-mat-vessa-view-dai.txt")));
        tk = std::make_unique<TaiKhoan>(may.get(), nullptr);
    }
    void TearDown() override {
        // The account holds a plain pointer to the MayChu and has to go first.
        tk.reset();
        may.reset();
        QFile::remove(fileToken());
    }
};

}  // namespace

TEST_F(VessaViewDai, ALongAnswerShowsCutSelectableAndAtTheListsEnd) {
    // A megabyte without a space, between line breaks.
    const QString dap = QStringLiteral("\n") + QString(1 << 20, QLatin1Char('x')) + QChar(0x2028);
    // The line breaks at both ends are dropped first, then dapToiDa letters are kept and "…" is
    // added. With no space in it, the text can only wrap inside the word.
    const QString hien = QString(VessaModel::dapToiDa, QLatin1Char('x')) + QChar(0x2026);
    fake.reply("POST", QStringLiteral("/api/thiet-bi/hoi-vessa"), FakeVelmora::Reply::json(200, {{"dap", dap}}));
    for (const char* ngon : {"vi", "en"}) {
        // The language is set before the model and the view are built, and both are new in each
        // turn, so nothing carries over from the other language.
        NgonNguTam nn{QString::fromLatin1(ngon)};
        VessaModel m(
            *tk, [] { return std::nullopt; }, [] {});
        // The view refers to m and is declared after it, so it is destroyed first.
        VessaView view(m);
        view.resize(520, 560);
        view.show();
        m.datHoi(QStringLiteral("Máy nóng quá?"));
        testsupport::syncWait(m.gui());
        QScrollBar* thanh = view.cuon()->verticalScrollBar();
        // Layout and scrolling settle over several turns of the event loop. Without maximum() > 0
        // the test could go on too early, since an empty list has value and maximum both at 0.
        ASSERT_TRUE(testsupport::spinUntil([&] {
            return view.dongViews().size() == 2 && thanh->maximum() > 0 && thanh->value() == thanh->maximum();
        }));
        const QList<ChuVe*> chu = view.dongViews()[1]->findChildren<ChuVe*>();
        ASSERT_EQ(chu.size(), 2);
        // The line holds two texts; the second is the answer itself.
        ChuVe* cau = chu[1];
        EXPECT_EQ(cau->chu(), hien);
        // The answer's last line, with its "…", sits at the bottom of the list; nothing under it
        // but the list's margin.
        const QRect o = kitthu::khungTrong(cau, &view);
        const QRect khung = kitthu::khungTrong(view.cuon()->viewport(), &view);
        // QRect::bottom() is the last row inside, hence the + 1 on both sides. With the text's
        // last row at 500, its edge is 501, and the margin of 18 puts the viewport's edge at 519.
        EXPECT_EQ(o.bottom() + 1 + 18, khung.bottom() + 1);
        for (const CheDo cs : {CheDo::sang, CheDo::toi}) {
            const QImage anh = testsupport::veThu(view, cs, QStringLiteral("vessa-dap-dai-%1").arg(ngon));
            // The right geometry could still go with an unpainted tail. Counting pixels near the
            // text colour in the lowest strip shows that the last line is really drawn, in both
            // appearances.
            const QRectF dongCuoi(o.left(), o.bottom() - 18, o.width(), 18);
            EXPECT_GT(kitthu::soDiemTrong(anh, dongCuoi, GiaoDien::kinh(cs).chu, 60), 40);
        }

        ASSERT_TRUE(cau->chonDuoc());
        cau->setFocus();
        QTest::keyClick(cau, Qt::Key_A, Qt::ControlModifier);
        // The other language's turn copies the very same text, so without this a copy that did
        // nothing would pass on what was left there.
        QApplication::clipboard()->clear();
        QTest::keyClick(cau, Qt::Key_C, Qt::ControlModifier);
        // Select-all and copy give the cut text with its "…", not the megabyte the service sent.
        EXPECT_EQ(QApplication::clipboard()->text(), hien);
    }
}

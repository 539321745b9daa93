/*
 * Drives VessaModel through real MayChu and TaiKhoan objects against a fake service, then checks
 * the lines, the footer and the requests that result. SetUp points the service at the fake and
 * clears the token file; after that each test calls tao, with or without a token, before it
 * touches the model. hoi types a question, sends it and returns once the answer has landed, so the
 * checks after it read a settled state. The model borrows the account and the account borrows the
 * MayChu, which is why they are built in that order and dropped in reverse.
 */
#include "assistant/VessaModel.h"

#include "core/Chu.h"
#include "core/Luat.h"
#include "core/NgonNgu.h"
#include "core/NgonNguTam.h"
#include "service/BiMat.h"
#include "service/MayChu.h"
#include "service/TaiKhoan.h"
#include "support/FakeMachineIdentity.h"
#include "support/FakeNetworkAddresses.h"
#include "support/FakeSecretStore.h"
#include "support/FakeUrlOpener.h"
#include "support/FakeVelmora.h"
#include "support/SyncWait.h"
#include "ui/GiaoDien.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QJsonArray>

using testsupport::FakeVelmora;
using Reply = FakeVelmora::Reply;

namespace {

// Used both to set up replies and to pick out recorded requests, so the two always mean the same
// path.
const QString duongHoi = QStringLiteral("/api/thiet-bi/hoi-vessa");
// tao writes this to disk, and the history test expects it back after "Bearer " in the
// authorization header.
const QString token = QStringLiteral("tok-aaaaaaaaaaaaaaaaaaaaaaaa");

class VessaModelTest : public ::testing::Test {
protected:
    // English is in force before the model is built, because most expected texts here are the
    // English ones.
    NgonNguTam nn_{QStringLiteral("en")};
    FakeVelmora fake;
    std::unique_ptr<MayChu> may;
    std::unique_ptr<TaiKhoan> tk;
    std::unique_ptr<VessaModel> m;
    // What the model gets when it asks for a reading. The callback given in tao captures the
    // fixture, not a copy of this value, so a pc.reset() in the middle of a test counts from the
    // next question on.
    std::optional<QJsonObject> pc = QJsonObject{{"cpuDo", 55.5}, {"game", QJsonValue::Null}};
    // Counts calls of the model's second callback, the one that asks for the account page.
    int moTaiKhoanLan = 0;

    QString fileToken() const { return QDir(Luat::thuMucTevrik()).filePath("token.txt"); }

    // The token file has a fixed path, so one left behind by an aborted run would make a
    // signed-out test start linked.
    void SetUp() override {
        fake.useAsService();
        QFile::remove(fileToken());
    }
    void TearDown() override {
        // The model holds a reference to *tk, and tk a plain pointer to the MayChu. Dropping the
        // borrower first means no destructor runs with its target already gone.
        m.reset();
        tk.reset();
        may.reset();
        QFile::remove(fileToken());
    }

    // With coToken false this writes nothing and removes nothing: the account is unlinked only
    // because no token file is there.
    void tao(bool coToken) {
        if (coToken) {
            QDir().mkpath(Luat::thuMucTevrik());
            // f closes at the end of this block, so the token is on disk before the objects that
            // start out linked because of it are built.
            QFile f(fileToken());
            ASSERT_TRUE(f.open(QIODevice::WriteOnly));
            f.write(token.toUtf8());
        }
        auto kho = std::make_shared<FakeSecretStore>();
        kho->hold(QByteArray(64, 'a'));
        auto biMat = std::make_shared<BiMat>(kho, QDir::temp().filePath("bi-mat-vessa.txt"));
        may = std::make_unique<MayChu>(std::make_shared<FakeMachineIdentity>(),
                                       std::make_shared<FakeNetworkAddresses>(), biMat);
        tk = std::make_unique<TaiKhoan>(may.get(), std::make_shared<testsupport::FakeUrlOpener>());
        m = std::make_unique<VessaModel>(
            *tk, [this] { return pc; }, [this] { ++moTaiKhoanLan; });
    }

    // Types a question and sends it, waiting for the answer.
    void hoi(const QString& q) {
        m->datHoi(q);
        testsupport::syncWait(m->gui());
    }
    // The list grows through the whole test until clearRequests(). Filtering by path keeps account
    // reads out of the count.
    QList<FakeVelmora::Request> yeuCau() const { return fake.requests("POST", duongHoi); }
};

}  // namespace

TEST_F(VessaModelTest, StartsWithTheSignInLineOnlyWhenNotLinked) {
    tao(false);
    ASSERT_EQ(m->dong().size(), 1);
    EXPECT_EQ(m->dong()[0].ai, "Ask Vessa");
    EXPECT_EQ(m->dong()[0].chu, "Sign in to Velmora in the app to ask Vessa.");
    EXPECT_EQ(m->dong()[0].mauTen, GiaoDien::hongNhat);
    EXPECT_EQ(m->nhanDuoi(), Chu::vessaPhim(QStringLiteral("⌃⌥R")));
    EXPECT_FALSE(m->dangHoi());

    // tao assigns may first, which would free the old MayChu while the old account still points at
    // it. Clearing all three in teardown order avoids that.
    m.reset();
    tk.reset();
    may.reset();
    tao(true);
    EXPECT_TRUE(m->dong().isEmpty());
}

// Not linked: the account page opens instead, and the question waits in the field.
TEST_F(VessaModelTest, SignedOutSendOpensTheAccountPage) {
    tao(false);
    hoi(QStringLiteral("fps thấp quá"));
    EXPECT_EQ(moTaiKhoanLan, 1);
    EXPECT_EQ(m->hoi(), QStringLiteral("fps thấp quá"));
    // The count stays at the one line the model starts with: a question that was not sent is not
    // listed as asked.
    EXPECT_EQ(m->dong().size(), 1);
    EXPECT_FALSE(m->dangHoi());
    // Counts requests to every path, not just the question's.
    EXPECT_EQ(fake.requestCount(), 0);
}

// A question needs two characters as a reader sees them, counted after trimming. An "e" with a
// combining accent is two UTF-16 units but one character, and a flag is four units and still one,
// so both stay. Two plain thumbs are also four units but two characters, so they go. The
// ideographic space U+3000 is trimmed like any other blank.
TEST_F(VessaModelTest, ShortQuestionsAreNotSent) {
    tao(true);
    fake.reply("POST", duongHoi, Reply::json(200, QJsonObject{{"dap", "ok"}}));
    const struct {
        const char* hoi;
        bool gui;
    } cacCa[] = {
        {"a", false},
        {"  a \n\t", false},
        {" \n \u3000", false},
        {"e\u0301", false},               // one letter with a combining accent
        {"\U0001F44D\U0001F3FD", false},  // one thumb with its skin tone
        {"\U0001F1FB\U0001F1F3", false},  // one flag
        {"ab", true},
        {" \n\U0001F44D\U0001F44D ", true},
    };
    for (const auto& c : cacCa) {
        SCOPED_TRACE(c.hoi);
        // Earlier cases have left requests behind, so each case is measured against the count just
        // before it.
        const int truoc = int(yeuCau().size());
        const QString q = QString::fromUtf8(c.hoi);
        hoi(q);
        EXPECT_EQ(int(yeuCau().size()), truoc + (c.gui ? 1 : 0));
        // A refused question stays exactly as typed, blanks included; a sent one empties the
        // field.
        EXPECT_EQ(m->hoi(), c.gui ? QString() : q);
        if (c.gui) {
            EXPECT_EQ(yeuCau().last().json["hoi"].toString(), q.trimmed());
        }
    }
}

// A second press while the first question is on its way does nothing; the field can be edited
// meanwhile and keeps what was typed.
TEST_F(VessaModelTest, OneQuestionAtATime) {
    tao(true);
    // The delay keeps the first question under way while the checks and the second press happen.
    fake.reply("POST", duongHoi,
               Reply::json(200, QJsonObject{{"dap", "Bật chế độ hiệu năng."}, {"conLai", 3}}).after(150));
    m->datHoi(QStringLiteral("  máy nóng quá  "));
    // The send takes effect at the call, before anything waits on dau: the flag is up, the field
    // empty and the trimmed question listed. The answer is awaited only further down, after the
    // second press.
    auto dau = m->gui();
    EXPECT_TRUE(m->dangHoi());
    EXPECT_EQ(m->hoi(), QString());
    EXPECT_EQ(m->nhanDuoi(), "Vessa is thinking…");
    ASSERT_EQ(m->dong().size(), 1);
    EXPECT_EQ(m->dong()[0].ai, "You");
    EXPECT_EQ(m->dong()[0].chu, QStringLiteral("máy nóng quá"));
    EXPECT_EQ(m->dong()[0].mauTen, GiaoDien::timNhat);

    m->datHoi(QStringLiteral("còn gì nữa"));
    testsupport::syncWait(m->gui());
    EXPECT_EQ(m->hoi(), QStringLiteral("còn gì nữa"));
    testsupport::syncWait(std::move(dau));

    EXPECT_EQ(yeuCau().size(), 1);
    EXPECT_FALSE(m->dangHoi());
    ASSERT_EQ(m->dong().size(), 2);
    EXPECT_EQ(m->dong()[1].ai, "Vessa");
    EXPECT_EQ(m->dong()[1].chu, QStringLiteral("Bật chế độ hiệu năng."));
    EXPECT_EQ(m->dong()[1].mauTen, GiaoDien::hongNhat);
    EXPECT_EQ(m->nhanDuoi(), "3 questions left today");
    // Lines need distinct ids even within one exchange, so that they can be told apart by id.
    EXPECT_NE(m->dong()[0].id, m->dong()[1].id);

    // A later answer without a count brings the hint back.
    fake.reply("POST", duongHoi, Reply::json(200, QJsonObject{{"dap", "ok"}}));
    hoi(QStringLiteral("cảm ơn"));
    EXPECT_EQ(m->nhanDuoi(), Chu::vessaPhim(QStringLiteral("⌃⌥R")));
}

// The footer is a program text: after a language change it reads in the new language, whatever
// it says (the panel reads it again each time it shows).
TEST_F(VessaModelTest, TheFooterFollowsTheLanguage) {
    tao(true);
    // No model call comes between the switch and the reading, so nhanDuoi() cannot return a text
    // stored earlier. It has to word its present state anew: the hint, a question under way, or
    // the count of 3.
    const auto theo = [&](const char* ngonNgu) {
        NgonNgu::datCaiDat(QString::fromLatin1(ngonNgu));
        return m->nhanDuoi();
    };
    EXPECT_EQ(theo("vi"), QStringLiteral("Bấm ⌃⌥R ở bất kỳ đâu để mở · Enter gửi · Esc đóng"));
    EXPECT_EQ(theo("en"), QStringLiteral("Press ⌃⌥R anywhere to open · Enter to send · Esc to close"));
    // Held back so that the "thinking" text can be read in both languages before the answer
    // replaces it.
    fake.reply("POST", duongHoi, Reply::json(200, QJsonObject{{"dap", "ok"}, {"conLai", 3}}).after(150));
    m->datHoi(QStringLiteral("máy nóng quá"));
    auto dau = m->gui();
    EXPECT_EQ(theo("vi"), QStringLiteral("Vessa đang nghĩ…"));
    EXPECT_EQ(theo("en"), QStringLiteral("Vessa is thinking…"));
    testsupport::syncWait(std::move(dau));
    EXPECT_EQ(theo("vi"), QStringLiteral("còn 3 lượt hôm nay"));
    EXPECT_EQ(theo("en"), QStringLiteral("3 questions left today"));
}

// The last four answered exchanges go with each question, oldest first; failed ones never do.
TEST_F(VessaModelTest, HistoryCarriesTheLastFourAnsweredPairs) {
    tao(true);
    // Each answer repeats its question, "q2" giving "re: q2", so a pair in the history shows which
    // exchange it came from. "fail" gets a 500 and no answer.
    fake.handle("POST", duongHoi, [](const FakeVelmora::Request& r) {
        const QString q = r.json["hoi"].toString();
        if (q == "fail") return Reply::json(500, QJsonObject{});
        return Reply::json(200, QJsonObject{{"dap", "re: " + q}});
    });
    for (const char* q : {"q1", "q2", "q3", "fail", "q4", "q5"}) hoi(QString::fromLatin1(q));
    pc.reset();  // the hub has no reading (or is gone)
    hoi(QStringLiteral("q6"));

    const QList<FakeVelmora::Request> ds = yeuCau();
    // The failed question was sent too, so there are seven requests: index 0 is q1 and index 6 is
    // q6.
    ASSERT_EQ(ds.size(), 7);
    // The first question carries an empty array. A missing key would read as undefined and not
    // compare equal.
    EXPECT_EQ(ds[0].json["lichSu"], QJsonArray{});
    // The null "game" travels as null; the key is not dropped.
    EXPECT_EQ(ds[0].json["pc"].toObject(), (QJsonObject{{"cpuDo", 55.5}, {"game", QJsonValue::Null}}));
    // Before q6 the answered ones are q1, q2, q3, q4 and q5, so the last four start at q2. If
    // "fail" took up a place, the list would start at q3 and hold three pairs.
    QJsonArray mongDoi;
    for (const char* q : {"q2", "q3", "q4", "q5"})
        mongDoi.append(QJsonObject{{"hoi", q}, {"dap", QStringLiteral("re: ") + q}});
    EXPECT_EQ(ds[6].json["lichSu"].toArray(), mongDoi);
    // Without a reading the key is left out altogether, not sent as null.
    EXPECT_FALSE(ds[6].json.contains("pc"));
    EXPECT_EQ(ds[6].header("authorization"), "Bearer " + token.toUtf8());
}

// A failure is spoken by "Vessa" like an answer, and only the colour sets it apart. The text is
// the service's own where it sends an error, otherwise one made in the app. An answer of the wrong
// type, here the number 5, is no answer, so even a status of 200 ends as a failure.
TEST_F(VessaModelTest, FailuresBecomeOrangeLines) {
    tao(true);
    const struct {
        const char* ten;
        std::function<Reply()> tra;
        QString chu;
        QString chan;
    } cacCa[] = {
        {"no reply", [] { return Reply::drops(); }, "Can't reach velmora", Chu::vessaPhim(QStringLiteral("⌃⌥R"))},
        {"refused",
         [] {
             // The count is read from a refusal as well, and 0 is shown as a count, not taken for
             // a missing one.
             return Reply::json(429, QJsonObject{{"error", "Hết lượt hôm nay"}, {"conLai", 0}});
         },
         QStringLiteral("Hết lượt hôm nay"), "0 questions left today"},
        {"nothing useful",
         [] {
             return Reply::json(200, QJsonObject{{"dap", 5}});
         },
         "velmora returned 200", Chu::vessaPhim(QStringLiteral("⌃⌥R"))},
    };
    for (const auto& c : cacCa) {
        SCOPED_TRACE(c.ten);
        // The handler refers to the loop's c. That holds because hoi waits for the reply, and the
        // next handler is set before another question goes out.
        fake.handle("POST", duongHoi, [&](const FakeVelmora::Request&) { return c.tra(); });
        hoi(QStringLiteral("tại sao?"));
        ASSERT_FALSE(m->dong().isEmpty());
        EXPECT_EQ(m->dong().last().ai, "Vessa");
        EXPECT_EQ(m->dong().last().chu, c.chu);
        EXPECT_EQ(m->dong().last().mauTen, GiaoDien::cam);
        // All cases run on one model, so order matters: the third reply has no count, and the "0
        // questions left" of the second must give way to the hint.
        EXPECT_EQ(m->nhanDuoi(), c.chan);
        EXPECT_FALSE(m->dangHoi());
    }
    // None of them travels as context.
    fake.reply("POST", duongHoi, Reply::json(200, QJsonObject{{"dap", "ok"}}));
    // Drops the three failed questions, so that index 0 is the one sent next.
    fake.clearRequests();
    hoi(QStringLiteral("lại nào"));
    ASSERT_EQ(yeuCau().size(), 1);
    EXPECT_EQ(yeuCau()[0].json["lichSu"], QJsonArray{});
}

// The speaker is the member's name when an account is held, even an empty one.
TEST_F(VessaModelTest, SpeakerNameFollowsTheAccount) {
    tao(true);
    fake.reply("POST", duongHoi, Reply::json(200, QJsonObject{{"dap", "ok"}}));
    NgonNgu::datCaiDat(QStringLiteral("vi"));
    hoi(QStringLiteral("xin chào"));
    // The token links the app, but no account has been read yet, so the speaker is the language's
    // own word for "You".
    EXPECT_EQ(m->dong()[0].ai, QStringLiteral("Bạn"));

    // The empty name must be used as it is. Falling back to "Bạn" whenever the name is empty would
    // fail the second turn.
    for (const QString& ten : {QStringLiteral("Linh"), QString()}) {
        fake.reply("GET", QStringLiteral("/api/thiet-bi/tai-khoan"),
                   Reply::json(200, QJsonObject{{"ten", ten},
                                                {"handle", "linh"},
                                                {"anh", ""},
                                                {"chuaDoc", 0},
                                                {"thongBao", QJsonArray{}},
                                                {"sapToi", QJsonArray{}},
                                                {"hoSo", QJsonObject{{"congKhai", false},
                                                                     {"ngay", 7},
                                                                     {"tongPhut", 5},
                                                                     {"theoGame", QJsonArray{}}}}}));
        testsupport::syncWait(tk->doc());
        ASSERT_TRUE(tk->moi());
        hoi(QStringLiteral("xin chào"));
        // Each exchange adds the question and then its answer, so the question is second from the
        // end.
        EXPECT_EQ(m->dong()[m->dong().size() - 2].ai, ten);
    }
}

// The service's texts reach the panel cut and cleaned, as every text from outside: an answer to
// twenty thousand characters with "…", ten marks on a letter, no line break at its ends, no
// override it leaves open; the history still carries the answer as it came.
TEST_F(VessaModelTest, AnswersAndFailuresFromTheServiceAreShownCutAndCleaned) {
    tao(true);
    // The right-to-left override, which reverses the display of what follows, and the Unicode line
    // separator.
    const QString rlo(QChar(0x202E)), ls(QChar(0x2028));
    // Far over dapToiDa. The expected text is dapToiDa letters plus "…", so the mark comes on top
    // of the limit, not within it.
    const QString dai(100'000, QLatin1Char('x'));
    struct Ca {
        QJsonObject traLoi;
        QString chu;
    };
    // In the second case the first "\n" and the last separator go, the override goes, and the
    // separator in the middle becomes "\n". In the third, 5000 accents on one letter shrink to 10
    // and the "b" after them survives. The last has status 200 but an error text, which is cleaned
    // the same way.
    const QList<Ca> cac{
        {{{"dap", dai}}, QString(VessaModel::dapToiDa, QLatin1Char('x')) + QChar(0x2026)},
        {{{"dap", QStringLiteral("\nA") + rlo + QStringLiteral("GNP.exe") + ls + QStringLiteral("dòng hai") + ls}},
         QStringLiteral("AGNP.exe\ndòng hai")},
        {{{"dap", QStringLiteral("a") + QString(5000, QChar(0x0301)) + QStringLiteral("b")}},
         QStringLiteral("a") + QString(10, QChar(0x0301)) + QStringLiteral("b")},
        {{{"error", QStringLiteral("Hết lượt") + rlo + QStringLiteral("\r\n")}}, QStringLiteral("Hết lượt")},
    };
    for (const Ca& c : cac) {
        fake.reply("POST", duongHoi, Reply::json(200, c.traLoi));
        hoi(QStringLiteral("tại sao?"));
        EXPECT_EQ(m->dong().last().chu, c.chu) << c.chu.left(40).toStdString();
    }
    fake.reply("POST", duongHoi, Reply::json(200, QJsonObject{{"dap", "ok"}}));
    fake.clearRequests();
    hoi(QStringLiteral("lại nào"));
    ASSERT_EQ(yeuCau().size(), 1);
    const QJsonArray lichSu = yeuCau()[0].json["lichSu"].toArray();
    // Three of the four replies were answers; the one with an error leaves no pair.
    ASSERT_EQ(lichSu.size(), 3);
    EXPECT_EQ(lichSu[0].toObject()["dap"].toString(), dai);
}

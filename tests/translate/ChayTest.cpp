// One quick-translate run over doubles: reading the selection, translating and showing or
// replacing it, with the clipboard left as the user had it.
#include "DichGia.h"
#include "core/NgonNguTam.h"
#include "support/FakeTranslate.h"
#include "support/SyncWait.h"
#include "translate/BongDich.h"
#include "translate/ClipboardCu.h"

#include <QJsonArray>
#include <QSignalSpy>
#include <gtest/gtest.h>

namespace {

using testsupport::FakeTranslate;
using testsupport::syncWait;

// The field behind every accessible selection that coChon builds. Tests compare a replacement's
// element against it, and one case changes just the path to stand for another field.
const AccessibleElement oNhap{":1.5", "/org/a11y/atspi/accessible/7"};
// Two formats, so that putting back the plain text alone fails the comparison of the whole
// content.
const Pasteboard::Formats cu{{"text/plain", "old"}, {"text/html", "<b>old</b>"}};

// The expected wordings are the English ones, which hold because Canh sets the interface to "en"
// before anything else is built.
const QString thay = "Replaced with the translation · ⌘Z to undo";
const QString chiChep = "Click to copy the translation";
const QString chuaChon = "Select the text first, then press Control twice.";
const QString khongDich = "Couldn't translate — check your connection and try again.";

// A complete run environment, kept apart from the gtest fixture so that table tests can build a
// fresh one per case. The clipboard, field and posted keys change during a run, and sharing them
// would let one case decide the next. The hooks capture `this`, so a Canh must stay where it was
// constructed.
struct Canh {
    Canh() : nn_("en") {
        // English interface: text goes into Vietnamese; the service says it was English.
        fake.translateWith(
            [this](const QString& text, const QString& target) -> std::optional<std::pair<QString, QString>> {
                // Called before the reply is handed back, so whatever the hook changes happens
                // while the run is still waiting for its translation.
                if (khiDich) khiDich();
                // The reply is trimmed on purpose: outer white space in a result can then have
                // come only from the run itself. "Hello" sent towards "vi" comes back as "[vi]
                // Hello".
                return std::pair<QString, QString>{"[" + target + "] " + text.trimmed(), "en"};
            });
        // Set directly, so it does not count as a write: tests expect `writes` to be 0 when the
        // run leaves the clipboard alone.
        g.banTam->content = cu;
        g.cuaSo->front = FrontWindowInfo{11, 400, "gedit", false};
        d = g.tao();
        // The copy shortcut copies what the application has selected; the paste shortcut puts
        // the clipboard's text in place of the selection of the element that gives its text.
        g.phimGia->onPost = [this](char c) {
            // With nothing selected the shortcut leaves the clipboard as it was, which is how a
            // run meets a copy that brought nothing.
            if (c == 'c' && chonTrongApp) g.banTam->copy(*chonTrongApp);
            if (c != 'v') return;
            const QString chu = g.banTam->text().value_or("?");
            // Recorded before the checks below, so `dan` also holds pastes that never land in an
            // element.
            dan.append(chu);
            std::optional<AccessibleText>& o = g.truyCap->content;
            // On the pure copy path there is no element text, so the paste is recorded but there
            // is nothing in which it could be seen to arrive.
            if (!o || !danVao) return;
            const QString vao = danVao(chu);
            // For "a Hello b" with the selection at 2 to 7, pasting "[vi] Hello" gives "a [vi]
            // Hello b".
            o->text.replace(o->selectionStart, o->selectionEnd - o->selectionStart, vao);
            // The selection collapses to a caret behind the inserted text, at 12 in that example,
            // as it does in an editor.
            o->selectionStart = o->selectionEnd = o->selectionStart + vao.size();
        };
    }

    // The selected text of an element that gives it, with the element's whole text around it.
    void coChon(const QString& text, std::optional<bool> sua = true, const QString& truoc = {},
                const QString& sau = {}) {
        // Selection and content are set together and have to agree: the offsets are QString
        // indices into truoc + text + sau. An empty `sua` means the element does not say whether
        // it can be edited.
        g.truyCap->selection = AccessibleSelection{text, sua, oNhap};
        g.truyCap->content = AccessibleText{truoc + text + sau, truoc.size(), truoc.size() + text.size()};
    }
    // The text selected where accessibility reads it, or only where the copy shortcut finds it.
    void chon(bool quaTruyCap, const QString& text) {
        if (quaTruyCap)
            coChon(text);
        else
            chonTrongApp = text;
    }
    const BongModel& bong() { return d->bong().model(); }

    // Members are destroyed in reverse order, so the order here matters: `d` goes before the
    // doubles in `g` that it was made from, and the language is in place before either exists.
    NgonNguTam nn_;
    FakeTranslate fake;
    DichGia g;
    std::unique_ptr<DichNhanh> d;
    // What the copy shortcut would find; empty means nothing is selected. It is independent of the
    // accessible selection, so a test can set either one or both.
    std::optional<QString> chonTrongApp;
    QStringList dan;
    // What a paste puts in the element; nothing lands without it.
    std::function<QString(const QString&)> danVao = [](const QString& chu) { return chu; };
    // Runs at each request the fake service answers through translateWith; left empty, it is
    // skipped.
    std::function<void()> khiDich;
};

struct ChayTest : ::testing::Test, Canh {};

TEST_F(ChayTest, AccessibleSelectionIsPastedOverKeepingItsOuterWhiteSpace) {
    // The field holds "Say:   Hello there\n!", so the selection's own white space touches text on
    // both sides and a lost space or line end shows in the result.
    coChon("  Hello there\n", true, "Say: ", "!");
    syncWait(d->chay());
    // One paste: one step for the editor's undo, and the element's text checked afterwards.
    EXPECT_EQ(g.phimGia->posted, QList<char>{'v'});
    // With working keys the paste is the whole replacement; the accessibility route must not be
    // used as well, or the text would go in twice.
    EXPECT_TRUE(g.truyCap->replaced.isEmpty());
    EXPECT_EQ(g.truyCap->content->text, "Say:   [vi] Hello there\n!");
    EXPECT_EQ(bong().tieuDe(), "English → Vietnamese");
    EXPECT_EQ(bong().noiDung(), "  [vi] Hello there\n");
    EXPECT_EQ(bong().chuDuoi(), thay);
    EXPECT_TRUE(bong().coBanDich());
    EXPECT_EQ(g.banTam->content, cu);
    // Put back as soon as the paste showed, not after a fixed pause.
    EXPECT_FALSE(g.daCho.contains(700));
    EXPECT_FALSE(d->dangChay());
}

TEST_F(ChayTest, CopyPathPastesAndPutsTheClipboardBack) {
    chonTrongApp = "Good morning";
    syncWait(d->chay());
    // Copied again before the paste, to see the selection is still there.
    EXPECT_EQ(g.phimGia->posted, (QList<char>{'c', 'c', 'v'}));
    EXPECT_EQ(dan, QStringList{"[vi] Good morning"});
    EXPECT_EQ(g.banTam->content, cu);  // every format of it
    EXPECT_EQ(bong().chuDuoi(), thay);
    // No element text can confirm this paste, so the run gives the application a fixed pause
    // before it puts the old clipboard back.
    EXPECT_TRUE(g.daCho.contains(700));
}

TEST_F(ChayTest, ElementWithUnreadableSelectionGetsTheCopiedTextReplacedInPlace) {
    coChon("Good night", std::nullopt, "1. ");
    // The selection's text is gone but the offsets in the content remain. The run needs the copy
    // shortcut to learn the text, yet can still see in the element where the paste landed.
    g.truyCap->selection->text.clear();
    chonTrongApp = "Good night";
    syncWait(d->chay());
    // One copy fewer than on the pure copy path, where a second one has to confirm the selection.
    EXPECT_EQ(g.phimGia->posted, (QList<char>{'c', 'v'}));
    EXPECT_EQ(g.truyCap->content->text, "1. [vi] Good night");
    EXPECT_EQ(bong().chuDuoi(), thay);
    EXPECT_EQ(g.banTam->content, cu);
}

TEST_F(ChayTest, WithoutKeysTheElementTakesItThroughAccessibility) {
    coChon("Hello", true, "<", ">");
    // No key can be posted, so neither copying nor pasting is possible and the element has to be
    // changed directly.
    g.phimGia->works = false;
    syncWait(d->chay());
    ASSERT_EQ(g.truyCap->replaced.size(), 1);
    EXPECT_EQ(g.truyCap->replaced.first(), qMakePair(oNhap, QString("[vi] Hello")));
    EXPECT_EQ(g.truyCap->content->text, "<[vi] Hello>");
    EXPECT_EQ(bong().chuDuoi(), thay);
    EXPECT_EQ(g.banTam->content, cu);
}

TEST_F(ChayTest, AReplacementThatDoesNotStandIsUndoneAndOnlyShown) {
    const struct {
        const char* ten;
        // Breaks one part of the replacement. Keeping four characters of "[vi] Hello" leaves
        // "[vi]", a partial result that the run must notice and take back.
        std::function<void(Canh&)> datRa;
    } ca[] = {
        {"the paste lands cut short", [](Canh& t) { t.danVao = [](const QString& chu) { return chu.left(4); }; }},
        {"the paste never lands", [](Canh& t) { t.danVao = nullptr; }},
        {"no keys, the element keeps part of the text",
         [](Canh& t) {
             t.g.phimGia->works = false;
             t.g.truyCap->keeps = [](const QString& chu) { return chu.left(4); };
         }},
        {"no keys, the element inserts but will not delete",
         [](Canh& t) {
             t.g.phimGia->works = false;
             // Inserting works but deleting does not, so the translation would end up beside the
             // source instead of in its place.
             t.g.truyCap->deleteWorks = false;
         }},
        {"no keys, the element refuses",
         [](Canh& t) {
             t.g.phimGia->works = false;
             t.g.truyCap->replaceWorks = false;
         }},
    };
    for (const auto& c : ca) {
        Canh t;
        t.coChon("Hello", true, "a ", " b");
        // Applied after coChon, so a case starts from the normal field and changes just the part
        // it is about.
        c.datRa(t);
        syncWait(t.d->chay());
        // The source must be back exactly, surroundings included; the translation is then still
        // offered in the bubble for copying.
        EXPECT_EQ(t.g.truyCap->content->text, "a Hello b") << c.ten;
        EXPECT_EQ(t.bong().noiDung(), "[vi] Hello") << c.ten;
        EXPECT_EQ(t.bong().chuDuoi(), chiChep) << c.ten;
        EXPECT_EQ(t.g.banTam->content, cu) << c.ten;
        // A paste that never shows is waited for two seconds, not longer.
        EXPECT_LE(t.g.daCho.count(50), DichNhanh::choDanToiDaMs / 50) << c.ten;
        EXPECT_FALSE(t.d->dangChay()) << c.ten;
    }
}

TEST_F(ChayTest, ShownOnlyWhenItCannotOrMustNotBeReplaced) {
    const struct {
        const char* ten;
        // Sets up the selection and, in the later cases, a khiDich hook that changes the scene
        // during the translation. The run therefore has to look again after the reply instead of
        // trusting what it saw at the start.
        std::function<void(Canh&)> datRa;
    } ca[] = {
        {"not editable", [](Canh& t) { t.coChon("Hello", false); }},
        {"terminal",
         [](Canh& t) {
             t.coChon("Hello");
             t.g.cuaSo->front->terminal = true;
         }},
        {"another application came to the front",
         [](Canh& t) {
             t.coChon("Hello");
             t.khiDich = [&t] { t.g.cuaSo->front = FrontWindowInfo{12, 401, "kate", false}; };
         }},
        {"the front application went away",
         [](Canh& t) {
             t.coChon("Hello");
             t.khiDich = [&t] { t.g.cuaSo->front.reset(); };
         }},
        {"the user clicked into another field",
         [](Canh& t) {
             t.coChon("Hello");
             // Same application and same selected text, so comparing the text alone would miss the
             // move; the element's identity has to be compared too.
             t.khiDich = [&t] { t.g.truyCap->selection->element.path = "/org/a11y/atspi/accessible/8"; };
         }},
        {"the selection changed in the same field",
         [](Canh& t) {
             t.coChon("Hello");
             t.khiDich = [&t] { t.g.truyCap->selection->text = "Hell"; };
         }},
        {"the focus left every element",
         [](Canh& t) {
             t.coChon("Hello");
             t.khiDich = [&t] { t.g.truyCap->selection.reset(); };
         }},
        {"copied text, another window of the same application",
         [](Canh& t) {
             t.chonTrongApp = "Hello";
             // The application stays the same here, so it is the window that must be compared.
             t.khiDich = [&t] { t.g.cuaSo->front->window = 13; };
         }},
        {"copied text, the user clicked where nothing is selected",
         [](Canh& t) {
             t.chonTrongApp = "Hello";
             t.khiDich = [&t] { t.chonTrongApp.reset(); };
         }},
        {"copied text, the user selected something else in the same window",
         [](Canh& t) {
             t.chonTrongApp = "Hello";
             // The copy made before pasting brings "Bye" where "Hello" was translated, and that
             // difference stops the paste.
             t.khiDich = [&t] { t.chonTrongApp = "Bye"; };
         }},
    };
    for (const auto& c : ca) {
        Canh t;
        c.datRa(t);
        syncWait(t.d->chay());
        EXPECT_TRUE(t.g.truyCap->replaced.isEmpty()) << c.ten;
        // Checked beside `replaced` because there are two routes into the field and both must stay
        // unused.
        EXPECT_TRUE(t.dan.isEmpty()) << c.ten;
        EXPECT_EQ(t.bong().noiDung(), "[vi] Hello") << c.ten;
        EXPECT_EQ(t.bong().chuDuoi(), chiChep) << c.ten;
        // This covers the cases where the confirming copy put other text on the clipboard: the
        // user's content has to return even though nothing was pasted.
        EXPECT_EQ(t.g.banTam->content, cu) << c.ten;
    }
}

// In a terminal Control+C commonly interrupts the running program, so the copy shortcut must not
// be tried there.
TEST_F(ChayTest, NothingReadableInATerminalPostsNoCopy) {
    g.cuaSo->front->terminal = true;
    // A copy would succeed if it were posted, so the empty key list below shows a decision and not
    // a lack of text.
    chonTrongApp = "ls -la";
    syncWait(d->chay());
    EXPECT_TRUE(g.phimGia->posted.isEmpty());
    EXPECT_EQ(bong().noiDung(), chuaChon);
    EXPECT_FALSE(bong().coBanDich());
    EXPECT_EQ(g.banTam->writes, 0);
    EXPECT_TRUE(fake.requests().isEmpty());
}

TEST_F(ChayTest, NothingCopiedOrBlankLeavesTheClipboardUnwritten) {
    for (const std::optional<QString>& chon : {std::optional<QString>(), std::optional<QString>(" \n\t")}) {
        Canh t;
        t.chonTrongApp = chon;
        syncWait(t.d->chay());
        EXPECT_EQ(t.bong().noiDung(), chuaChon);
        // A single copy: with nothing to translate the run ends before the confirming copy and the
        // paste.
        EXPECT_EQ(t.g.phimGia->posted, QList<char>{'c'});
        EXPECT_TRUE(t.fake.requests().isEmpty());
        EXPECT_EQ(t.g.banTam->content, cu);
        // A copy that changed nothing is not written over; a blank copy is put back.
        EXPECT_EQ(t.g.banTam->writes, chon ? 1 : 0);
    }
}

TEST_F(ChayTest, TooLongAtFiveThousandAndOneCharacters) {
    // Two UTF-16 units that a reader sees as one character. It tells a limit on characters from
    // one on QString::size().
    const QString e = QStringLiteral("e\u0301");
    const struct {
        bool truyCap;
        QString chu;
        // The limit counts characters, white space included: 4998 accented letters and two spaces
        // make 5000 and pass although they are 9998 units long, while 4999 and two spaces make
        // 5001 and fail.
        bool daiQua;
    } ca[] = {
        {true, e.repeated(4998) + "  ", false},
        {true, e.repeated(4999) + "  ", true},
        {false, "a" + QString(" ").repeated(4999), false},
        {false, QString("a").repeated(5001), true},
    };
    for (const auto& c : ca) {
        Canh t;
        t.chon(c.truyCap, c.chu);
        syncWait(t.d->chay());
        EXPECT_EQ(t.bong().noiDung() == "Too long — up to 5000 characters at a time.", c.daiQua) << c.chu.size();
        // A text that is too long is turned down before any request, so none of it leaves the
        // machine.
        EXPECT_EQ(t.fake.requests().isEmpty(), c.daiQua);
        EXPECT_EQ(t.g.banTam->content, cu);
    }
}

TEST_F(ChayTest, FailuresShowTheMessageAndReplaceNothing) {
    const struct {
        const char* ten;
        // Replies of the first and the second endpoint. The first fails in each case, so the
        // outcome rests on the fallback.
        FakeTranslate::Reply chinh;
        FakeTranslate::Reply phu;
    } ca[] = {
        {"service down", FakeTranslate::Reply::raw(500, "x"), FakeTranslate::Reply::raw(500, "x")},
        // The fallback takes an empty text; replacing with it would delete the selection.
        {"empty translation", FakeTranslate::Reply::raw(500, "x"), FakeTranslate::fallbackReply(QJsonArray{""})},
        {"blank translation", FakeTranslate::Reply::raw(500, "x"),
         FakeTranslate::fallbackReply(QJsonArray{QJsonArray{" \n", "en"}})},
    };
    for (const auto& c : ca) {
        for (const bool truyCap : {true, false}) {
            Canh t;
            // Removes the translating routes the Canh constructor installed; otherwise they could
            // answer in place of the failures set next.
            t.fake.server().clearRoutes();
            t.fake.primary(c.chinh);
            t.fake.fallback(c.phu);
            t.chon(truyCap, "Hello");
            syncWait(t.d->chay());
            EXPECT_EQ(t.bong().noiDung(), khongDich) << c.ten;
            EXPECT_TRUE(t.g.truyCap->replaced.isEmpty()) << c.ten;
            EXPECT_TRUE(t.dan.isEmpty()) << c.ten;
            EXPECT_EQ(t.g.banTam->content, cu) << c.ten;
            EXPECT_FALSE(t.d->dangChay());
        }
    }
}

TEST_F(ChayTest, ACopyTheUserMakesMeanwhileIsKept) {
    // During the translation on the copy path, and during the pause after the paste.
    chonTrongApp = "Hello";
    // The clipboard changes hands during the request. Restoring the saved content afterwards would
    // destroy what the user has just copied.
    khiDich = [this] { g.banTam->copy("mine"); };
    syncWait(d->chay());
    EXPECT_EQ(g.banTam->text(), "mine");

    Canh t;
    t.coChon("Hello");
    // The paste never shows, which keeps the run polling and gives the hook below its 50 ms waits
    // to act in.
    t.danVao = nullptr;
    t.g.khiCho = [&t](int ms) {
        if (ms == 50) t.g.banTam->copy("mine too");
    };
    syncWait(t.d->chay());
    EXPECT_EQ(t.dan, QStringList{"[vi] Hello"});
    EXPECT_EQ(t.g.banTam->text(), "mine too");
}

TEST_F(ChayTest, TheRunsOwnCopyGoesBackWithoutTextOrWhenLate) {
    // The selection was a picture: the copy brought no text.
    g.phimGia->onPost = [this](char c) {
        if (c == 'c') g.banTam->copyFormats({{"image/png", QByteArray("\x89PNG", 4)}});
    };
    syncWait(d->chay());
    EXPECT_EQ(bong().noiDung(), chuaChon);
    EXPECT_EQ(g.banTam->content, cu);
    // The first read is the snapshot of the user's clipboard, and it must carry the deadline, or a
    // slow owner could hold up the run.
    EXPECT_EQ(g.banTam->readDeadlines.first(), std::chrono::milliseconds(ClipboardCu::hanMs));

    // The application copied only after the wait had given up.
    Canh t;
    t.chonTrongApp.reset();
    int lan = 0;
    t.g.khiCho = [&](int ms) {
        // The copy arrives at the twenty-fifth 30 ms wait, roughly 750 ms after the shortcut.
        if (ms == 30 && ++lan == 25) t.g.banTam->copy("late");
    };
    syncWait(t.d->chay());
    EXPECT_EQ(t.bong().noiDung(), chuaChon);
    // Waited for instead of checked at once, because the late copy may be undone after the run
    // itself has finished.
    EXPECT_TRUE(testsupport::spinUntil([&] { return t.g.banTam->content == cu; }));
}

// An owner that answers late (a remote-desktop or virtual-machine clipboard bridge, a busy
// application) cannot be saved whole within the snapshot's deadline: the run then never writes
// to the clipboard. It replaces through accessibility where it can, else only shows; a selection
// that only the copy shortcut could read is not copied at all.
TEST_F(ChayTest, AClipboardThatCannotBeSavedWholeIsNeverWritten) {
    // The byte arrays are given their lengths because they contain zero bytes, at which a plain C
    // string would end. Losing any byte or format breaks the comparison below.
    const Pasteboard::Formats cuaNguoiDung{{"text/plain", QStringLiteral("Tiếng Việt 👋 e\u0301").toUtf8()},
                                           {"text/html", QStringLiteral("<p>Tiếng <b>Việt</b></p>").toUtf8()},
                                           {"image/png", QByteArray("\x89PNG\r\n\x1a\n\0\xff", 10)},
                                           {"application/x-ghi-chu", QByteArray("\0\1\2", 3)}};
    const struct {
        const char* ten;
        // Makes the owner slow in one of three ways. Short delays matter as well: four formats at
        // 400 ms each come to 1600 ms when read one after another.
        std::function<void(FakePasteboard&)> cham;
    } chuCham[] = {
        {"every answer 1.5 s late", [](FakePasteboard& b) { b.answerMs = 1500; }},
        {"every answer 400 ms late", [](FakePasteboard& b) { b.answerMs = 400; }},
        {"two formats 1 s late",
         [](FakePasteboard& b) {
             b.slowFormats = {{"image/png", 1000}, {"application/x-ghi-chu", 1000}};
         }},
    };
    const struct {
        const char* ten;
        std::function<void(Canh&)> datRa;
        QString noiDung;
        QString chuDuoi;
        // Whether the text goes in through accessibility. The keys work in all these cases, but a
        // paste would need the clipboard, so the run must not post one.
        bool quaTruyCap;
    } ca[] = {
        {"an element that gives its text", [](Canh& t) { t.coChon("Hello", true, "a ", " b"); }, "[vi] Hello", thay,
         true},
        {"an element that gives only its selection",
         [](Canh& t) {
             t.coChon("Hello");
             // Without the element's text the run cannot check a replacement, so it shows the
             // translation and leaves the field alone.
             t.g.truyCap->content.reset();
         },
         "[vi] Hello", chiChep, false},
        {"a selection only the copy shortcut reads", [](Canh& t) { t.chonTrongApp = "Hello"; },
         "Couldn't copy the selection — the app holding the clipboard answers too slowly.", QString(), false},
    };
    for (const auto& cc : chuCham) {
        for (const auto& c : ca) {
            Canh t;
            t.g.banTam->content = cuaNguoiDung;
            cc.cham(*t.g.banTam);
            c.datRa(t);
            syncWait(t.d->chay());
            const std::string ten = std::string(cc.ten) + ", " + c.ten;
            EXPECT_EQ(t.g.banTam->writes, 0) << ten;
            EXPECT_EQ(t.g.banTam->content, cuaNguoiDung) << ten;
            // Not even the copy shortcut is posted, since it would make the application overwrite
            // content that could not be saved.
            EXPECT_TRUE(t.g.phimGia->posted.isEmpty()) << ten;
            EXPECT_EQ(t.bong().noiDung(), c.noiDung) << ten;
            EXPECT_EQ(t.bong().chuDuoi(), c.chuDuoi) << ten;
            EXPECT_EQ(t.g.truyCap->replaced.size(), c.quaTruyCap ? 1 : 0) << ten;
            // The other cases have no element content, so reading its text there would dereference
            // an empty optional.
            if (c.quaTruyCap) {
                EXPECT_EQ(t.g.truyCap->content->text, "a [vi] Hello b") << ten;
            }
            EXPECT_FALSE(t.d->dangChay()) << ten;
        }
    }

    // In Vietnamese too.
    Canh t;
    // Has to come after `t`, whose constructor sets the interface to English.
    NgonNguTam vi("vi");
    t.g.banTam->answerMs = 1500;
    t.chonTrongApp = "Hello";
    syncWait(t.d->chay());
    EXPECT_EQ(t.bong().noiDung(), "Không chép được đoạn đã chọn: ứng dụng đang giữ clipboard trả lời quá chậm.");
}

TEST_F(ChayTest, GameRunningOrARunGoingDoesNothing) {
    coChon("Hello");
    QSignalSpy hien(&d->bong(), &BongDich::daHien);
    d->datDangChoiGame([] { return true; });
    syncWait(d->chay());
    EXPECT_EQ(hien.size(), 0);
    // The game check comes before any reading, so a run refused for a game does not even query the
    // focused application.
    EXPECT_EQ(g.truyCap->selectionReads, 0);

    d->datDangChoiGame([] { return false; });
    // Started from inside the service's answer, when the first run is certainly still going. The
    // second call must return without a request or a paste of its own.
    khiDich = [this] { d->chay(); };  // a double tap while the first run waits for the service
    syncWait(d->chay());
    // Counts both halves of the test, so it also shows that the run refused during the game sent
    // nothing.
    EXPECT_EQ(fake.requests().size(), 1);
    EXPECT_EQ(dan.size(), 1);
}

TEST_F(ChayTest, WaitsForTheModifiersAtMostHalfASecond) {
    coChon("Hello");
    g.phimGia->held = KeyModifier::Control;
    syncWait(d->chay());
    // The key is never released: 20 waits of 25 ms make the 500 ms limit, after which the run goes
    // on and still pastes.
    EXPECT_EQ(g.daCho.count(25), 20);
    EXPECT_EQ(dan.size(), 1);

    Canh t;
    t.coChon("Hello");
    t.g.phimGia->held = KeyModifier::Shift;
    // Released during the first wait, so one wait is enough and the run does not sit out the full
    // half second.
    t.g.khiCho = [&t](int) { t.g.phimGia->held = 0; };
    syncWait(t.d->chay());
    EXPECT_EQ(t.g.daCho.count(25), 1);
}

TEST_F(ChayTest, TitleNamesTheLanguagesAsTheServiceGaveThem) {
    fake.server().clearRoutes();
    fake.primary(FakeTranslate::primaryReply({"Xin chào"}, "xx-YY"));
    coChon("Hello");
    syncWait(d->chay());
    // A code without a known name is shown as it came. The source is not English this time, so the
    // title's target is English instead of Vietnamese.
    EXPECT_EQ(bong().tieuDe(), "xx-YY → English");

    fake.primary(FakeTranslate::primaryReply({"Xin chào"}, std::nullopt));
    // The first run pasted over the field, so the selection has to be set up again.
    coChon("Hello");
    syncWait(d->chay());
    // With no source language given, its place in the title stays empty and the arrow keeps its
    // leading space.
    EXPECT_EQ(bong().tieuDe(), " → English");
}

// The outer white space comes from the first argument, and the translation's own is dropped. A
// source made of nothing but white space is put in front once and not repeated at the end: " \n "
// with "x" gives " \n x".
TEST(DauCuoi, KeepsTheSourcesOuterWhiteSpace) {
    EXPECT_EQ(DichNhanh::dauCuoi("  Hello\n", " Xin chào \n"), "  Xin chào\n");
    EXPECT_EQ(DichNhanh::dauCuoi("Hello", "\tXin chào"), "Xin chào");
    EXPECT_EQ(DichNhanh::dauCuoi(" \n ", "x"), " \n x");
}

}  // namespace

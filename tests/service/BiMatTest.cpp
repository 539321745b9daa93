/*
 * Checks which secret is handed out and where it is kept, across a fake secret store, a fallback
 * file and random generation. The store is asked first, then the file; a new secret is made only
 * if the store is neither locked nor silent, and goes to the file when the store refuses it. The
 * fixture starts each test with an empty store and folder.
 */
#include "service/BiMat.h"

#include "service/FileRieng.h"
#include "support/FakeSecretStore.h"
#include "support/SyncWait.h"

#include <QFile>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <sys/stat.h>

using testsupport::syncWait;
using State = SecretStore::State;

namespace {

const QByteArray kStored = "stored-secret-0123456789abcdef-0123456789";  // valid, 41 characters
// Differs from the stored secret, so a result shows which source it came from.
const QByteArray kInFile = "file-secret-0123456789abcdef-0123456789ab";

// The mask drops the file type bits. The mode must be exactly 0600, and a missing file counts as
// false.
bool ownerOnly(const QString& path) {
    struct stat st {};
    return ::stat(QFile::encodeName(path).constData(), &st) == 0 && (st.st_mode & 0777) == 0600;
}

class BiMatTest : public ::testing::Test {
protected:
    QString file() const { return dir.filePath("bi-mat.txt"); }
    void writeFile(const QByteArray& b) {
        QFile f(file());
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(b);
    }
    QByteArray readFile() const {
        QFile f(file());
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }
    // Builds a new BiMat on each call, as a new process would, so nothing remembered by one object
    // reaches the next. Tests of that memory make their own object.
    QString lay(std::chrono::milliseconds han = std::chrono::seconds(5)) {
        BiMat b(kho, file(), han);
        return syncWait(b.lay());
    }

    QTemporaryDir dir;
    std::shared_ptr<FakeSecretStore> kho = std::make_shared<FakeSecretStore>();
};

TEST_F(BiMatTest, Validity) {
    struct Case {
        QString s;
        bool valid;
    };
    const QString x32(32, QLatin1Char('x'));
    // The length may run from 32 to 128, both included. The cases with a space inside or an
    // accented letter are exactly 32 characters long, so it is the character that refuses them,
    // not the length.
    const QList<Case> cases = {
        {QString(31, QLatin1Char('x')), false},
        {x32, true},
        {QString(128, QLatin1Char('x')), true},
        {QString(129, QLatin1Char('x')), false},
        {x32.left(16) + " " + x32.left(15), false},
        {x32 + "\t", false},
        {x32 + "\r\n", false},
        {x32 + QChar(0x0b), false},
        {x32 + QChar(0x01), true},  // other control characters pass
        {x32.left(31) + QStringLiteral("é"), false},
        {QStringLiteral("!\"#$%&'()*+,-./0123456789:;<=>?@~"), true},
    };
    for (const Case& k : cases) EXPECT_EQ(BiMat::hopLe(k.s), k.valid) << k.s.toStdString();
}

TEST_F(BiMatTest, NewSecretIsRandomHex) {
    const QString a = BiMat::sinh();
    EXPECT_TRUE(QRegularExpression("^[0-9a-f]{64}$").match(a).hasMatch()) << a.toStdString();
    EXPECT_TRUE(BiMat::hopLe(a));
    EXPECT_NE(a, BiMat::sinh());
}

TEST_F(BiMatTest, ValidStoredSecretIsUsedAsIs) {
    kho->hold(kStored);
    // Both sources now hold a valid secret, and the store's must win.
    writeFile(kInFile);
    EXPECT_EQ(lay(), QString::fromLatin1(kStored));
    EXPECT_TRUE(kho->writes().isEmpty());
}

TEST_F(BiMatTest, BadStoredValueIsReplacedKeepingTheItemLabel) {
    // The first value is too short, the second has 33 characters but one is a space, and the third
    // is not valid UTF-8. Each gets a fresh store.
    for (const QByteArray& bad : {QByteArray(31, 'x'), QByteArray("0123456789abcdef 0123456789abcdef"),
                                  QByteArray("\xff\xfe") + QByteArray(40, 'x')}) {
        kho = std::make_shared<FakeSecretStore>();
        kho->hold(bad, "earlier label");
        const QString s = lay();
        EXPECT_EQ(s.size(), 64);
        EXPECT_EQ(kho->item().value, s.toUtf8());
        EXPECT_EQ(kho->item().label, "earlier label");
        EXPECT_FALSE(QFile::exists(file()));
    }
}

TEST_F(BiMatTest, FallbackFileIsReadWhenTheStoreHasNoValidSecret) {
    // A line break would make the secret invalid, so it has to be cut off before the check.
    writeFile(kInFile + "\n");
    EXPECT_EQ(lay(), QString::fromLatin1(kInFile));
    EXPECT_TRUE(kho->writes().isEmpty());  // not copied into the store
}

TEST_F(BiMatTest, NewSecretGoesToTheStoreWithItsNames) {
    // Nine characters fail the length check, so the file counts as holding no secret and a new one
    // is made.
    writeFile("too short\n");
    const QString s = lay();
    ASSERT_EQ(kho->writes().size(), 1);
    const FakeSecretStore::Item w = kho->writes().first();
    EXPECT_EQ(w.service, "app.velmora.quorvel-mac");
    EXPECT_EQ(w.account, "bi-mat-thiet-bi");
    EXPECT_EQ(w.label, "Quorvel — mã bí mật thiết bị");
    EXPECT_EQ(w.value, s.toUtf8());
    EXPECT_EQ(readFile(), "too short\n");  // left in place
}

TEST_F(BiMatTest, SecretGoesToAPrivateFileWhenTheStoreRefuses) {
    for (const State st : {State::NoStore, State::NotFound}) {
        // The previous pass left a valid secret here, which would be read instead of a new one
        // being made.
        QFile::remove(file());
        kho = std::make_shared<FakeSecretStore>();
        kho->setState(st);
        kho->refuseWrites(true);
        const QString s = lay();
        EXPECT_TRUE(BiMat::hopLe(s));
        EXPECT_EQ(readFile(), s.toUtf8());
        EXPECT_TRUE(ownerOnly(file()));
        EXPECT_EQ(lay(), s);  // the next process finds it there
    }
}

TEST_F(BiMatTest, LockedStoreNeverGetsANewSecret) {
    // A locked store may already hold a secret that a new one would replace, so the answer is
    // empty and nothing is written. The file may still be read.
    kho->setState(State::Locked);
    EXPECT_TRUE(lay().isEmpty());
    EXPECT_TRUE(kho->writes().isEmpty());
    EXPECT_FALSE(QFile::exists(file()));

    writeFile(kInFile);
    EXPECT_EQ(lay(), QString::fromLatin1(kInFile));
    EXPECT_TRUE(kho->writes().isEmpty());
}

TEST_F(BiMatTest, StoreThatDoesNotAnswerCountsAsLocked) {
    kho->hold(kStored);
    kho->setDelay(std::chrono::milliseconds(1500));
    // The store needs 1500 ms and gets 100, so the wait ends first. A secret made now would
    // overwrite the one it holds.
    EXPECT_TRUE(lay(std::chrono::milliseconds(100)).isEmpty());
    EXPECT_TRUE(kho->writes().isEmpty());
    EXPECT_FALSE(QFile::exists(file()));
}

TEST_F(BiMatTest, ASlowReadIsAwaitedAgainNotRepeated) {
    kho->hold(kStored);
    kho->setDelay(std::chrono::milliseconds(400));
    // One read takes 400 ms and each call waits 100, so the first two calls give up after about
    // 100 and 200 ms. A later call succeeds only because it waits on the same read; one starting
    // its own would time out every time.
    BiMat b(kho, file(), std::chrono::milliseconds(100));
    EXPECT_TRUE(syncWait(b.lay()).isEmpty());
    EXPECT_TRUE(syncWait(b.lay()).isEmpty());
    // Asked again and again until the one slow read has come back.
    ASSERT_TRUE(testsupport::spinUntil([&] { return syncWait(b.lay()) == QString::fromLatin1(kStored); }));
    EXPECT_EQ(kho->reads(), 1);  // one unlock prompt at most, however often pairing asks
}

TEST_F(BiMatTest, SameSecretForTheWholeLifeEvenWhenNothingStoresIt) {
    kho->setState(State::NoStore);
    const QString nowhere = dir.filePath("missing/bi-mat.txt");  // no file can be written either
    BiMat b(kho, nowhere);
    const QString first = syncWait(b.lay());
    EXPECT_TRUE(BiMat::hopLe(first));
    // A valid secret that turns up in the store later must not displace the one already handed
    // out.
    kho->hold(kStored);
    EXPECT_EQ(syncWait(b.lay()), first);
    EXPECT_FALSE(QFile::exists(nowhere));
}

TEST_F(BiMatTest, CallsAtOnceAgreeOnOneSecret) {
    kho->setDelay(std::chrono::milliseconds(100));
    BiMat b(kho, file());
    // Both calls are made before either result is awaited, on an empty store. Two separate lookups
    // would each make a random secret, giving different results and two writes.
    auto t1 = b.lay();
    auto t2 = b.lay();
    const QString a = syncWait(std::move(t1));
    const QString c = syncWait(std::move(t2));
    EXPECT_EQ(a, c);
    EXPECT_EQ(kho->writes().size(), 1);
}

TEST_F(BiMatTest, PrivateFileIsOwnerOnlyWhateverTheUmask) {
    // With umask 0 no permission bits are stripped, and the existing file is opened to others as
    // 0606, so the 0600 checked below must come from the write itself. The umask holds for the
    // whole process and is put back afterwards.
    const mode_t old = ::umask(0);
    writeFile("old");
    QFile::setPermissions(file(), QFile::ReadOwner | QFile::WriteOwner | QFile::ReadOther | QFile::WriteOther);
    EXPECT_TRUE(FileRieng::ghi(file(), "new"));
    ::umask(old);
    EXPECT_EQ(readFile(), "new");
    EXPECT_TRUE(ownerOnly(file()));
    // A missing folder is reported as failure, not created.
    EXPECT_FALSE(FileRieng::ghi(dir.filePath("missing/x.txt"), "x"));
}

}  // namespace

/*
 * Checks how settings are saved to a JSON file and loaded back, including from files that are
 * missing, damaged or partly wrong. Most tests work on one path in a temporary folder: they put
 * raw bytes there or let luu write it, load it with tai, and compare whole CaiDat values. The last
 * test uses the default path instead, so it has to clear that file before and after itself.
 */
#include "core/CaiDat.h"

#include "core/Luat.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QTemporaryDir>

namespace {

class CaiDatTest : public ::testing::Test {
protected:
    // Declared before the path because members are initialised in order and the path is built from
    // this folder.
    QTemporaryDir thuMuc_;
    QString duongDan_ = thuMuc_.filePath("cai-dat.json");

    // Opening with WriteOnly truncates, so a loop can write case after case to the same path. The
    // file is flushed and closed when f goes out of scope.
    void viet(const QByteArray& noiDung) {
        QFile f(duongDan_);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(noiDung);
    }
    QByteArray doc(const QString& p) {
        QFile f(p);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }

    // Every field differs from its default, so a key lost on the way shows up as an unequal value.
    static CaiDat khac() {
        CaiDat c;
        c.ngonNgu = "en";
        c.giaoDien = "sang";
        c.dichBat = false;
        c.dichSang = "ja";
        c.bangMan = "DELL U2720Q";
        c.bangMau = "neon";
        c.bangBat = true;
        c.thongBaoDaBao = {"n1", "n2"};
        return c;
    }
};

}  // namespace

TEST_F(CaiDatTest, SavedFileIsSortedIndentedAndReadsBack) {
    const CaiDat c = khac();
    c.luu(duongDan_);
    const QByteArray chu = doc(duongDan_);
    // indexOf gives -1 for a key that is absent, which is not greater than this start, so a
    // missing key fails as well as a misplaced one.
    qsizetype truoc = -1;
    for (const char* k :
         {"bangBat", "bangMan", "bangMau", "dichBat", "dichSang", "giaoDien", "ngonNgu", "thongBaoDaBao"}) {
        const qsizetype o = chu.indexOf(QByteArray("\"") + k + "\"");
        EXPECT_GT(o, truoc) << k;
        truoc = o;
    }
    EXPECT_TRUE(chu.contains("\n    \"bangBat\": true,\n"));
    EXPECT_EQ(CaiDat::tai(duongDan_), c);
    EXPECT_EQ(CaiDat::tuJson(c.json()), c);
}

TEST_F(CaiDatTest, MissingFileGivesDefaultsAndTouchesNothing) {
    EXPECT_EQ(CaiDat::tai(duongDan_), CaiDat());
    // Loading must not create the settings file, nor a ".bad" copy beside it.
    EXPECT_EQ(QDir(thuMuc_.path()).entryList(QDir::NoDotAndDotDot | QDir::AllEntries), QStringList());
    const CaiDat d;
    EXPECT_EQ(d.ngonNgu, "auto");
    EXPECT_EQ(d.giaoDien, "auto");
    EXPECT_TRUE(d.dichBat);
    EXPECT_EQ(d.dichSang, "");
    EXPECT_EQ(d.bangMan, "");
    EXPECT_EQ(d.bangMau, "toi");
    EXPECT_FALSE(d.bangBat);
    EXPECT_TRUE(d.thongBaoDaBao.isEmpty());
}

// Each case takes the JSON of khac(), changes one key and expects at most that one field to differ
// after loading.
TEST_F(CaiDatTest, AMissingOrMistypedKeyTakesItsDefaultAndKeepsTheRest) {
    struct Ca {
        const char* ten;
        const char* khoa;
        QJsonValue giaTri;  // Undefined removes the key.
        CaiDat ketQua;
    };
    // One wrong element empties the whole list: "n1" beside the number 2 is not kept.
    CaiDat khongThongBao = khac();
    khongThongBao.thongBaoDaBao = {};
    CaiDat dichBatMacDinh = khac();
    dichBatMacDinh.dichBat = true;
    CaiDat ngonNguMacDinh = khac();
    ngonNguMacDinh.ngonNgu = "auto";
    CaiDat bangMauMacDinh = khac();
    bangMauMacDinh.bangMau = "toi";
    // Only the type decides: "EN" is a string, so it is loaded as it stands.
    CaiDat chuLa = khac();
    chuLa.ngonNgu = "EN";
    const Ca cases[] = {
        {"lacks thongBaoDaBao", "thongBaoDaBao", QJsonValue(QJsonValue::Undefined), khongThongBao},
        {"dichBat is 1", "dichBat", 1, dichBatMacDinh},
        {"dichBat is \"true\"", "dichBat", "true", dichBatMacDinh},
        {"ngonNgu is null", "ngonNgu", QJsonValue(QJsonValue::Null), ngonNguMacDinh},
        {"bangMau is an array", "bangMau", QJsonArray{"neon"}, bangMauMacDinh},
        {"a notification id is a number", "thongBaoDaBao", QJsonArray{"n1", 2}, khongThongBao},
        {"unexpected texts are kept", "ngonNgu", "EN", chuLa},
        {"extra key", "khac", 5, khac()},
    };
    for (const Ca& c : cases) {
        SCOPED_TRACE(c.ten);
        QJsonObject o = khac().json();
        if (c.giaTri.isUndefined())
            o.remove(c.khoa);
        else
            o.insert(c.khoa, c.giaTri);
        viet(QJsonDocument(o).toJson());
        EXPECT_EQ(CaiDat::tai(duongDan_), c.ketQua);
        // A readable object is not set aside, even when one of its values has the wrong type.
        EXPECT_FALSE(QFile::exists(duongDan_ + ".bad"));
    }
}

// The unknown key "cu" is dropped by loading and saving. Comparing whole objects catches both an
// extra key and a lost one.
TEST_F(CaiDatTest, SaveWritesExactlyTheEightKeys) {
    QJsonObject o = khac().json();
    o.insert("cu", "x");
    viet(QJsonDocument(o).toJson());
    CaiDat::tai(duongDan_).luu(duongDan_);
    EXPECT_EQ(QJsonDocument::fromJson(doc(duongDan_)).object(), khac().json());
}

TEST_F(CaiDatTest, UndecodableFileIsKeptAsideBeforeDefaultsAreUsed) {
    // The array and the bare string hold well-formed values, but the top level has to be an
    // object.
    const QByteArray cases[] = {"not json", "[\"ngonNgu\", \"en\"]", "\"en\"", "{\"ngonNgu\": \"en\",", ""};
    for (const QByteArray& noiDung : cases) {
        SCOPED_TRACE(noiDung.constData());
        viet(noiDung);
        EXPECT_EQ(CaiDat::tai(duongDan_), CaiDat());
        EXPECT_FALSE(QFile::exists(duongDan_));
        // From the second case on, a ".bad" file from the case before already exists and has to be
        // replaced by the new bytes.
        EXPECT_EQ(doc(duongDan_ + ".bad"), noiDung);
        CaiDat().luu(duongDan_);
        // Saving fresh settings must leave the copy set aside as it was.
        EXPECT_EQ(doc(duongDan_ + ".bad"), noiDung);
        EXPECT_EQ(CaiDat::tai(duongDan_), CaiDat());
    }
}

TEST_F(CaiDatTest, SaveThatCannotWriteChangesNothing) {
    viet("x");
    const CaiDat c = khac();
    // The parent in this path is a regular file, so no folder can be made under it and the write
    // must fail.
    c.luu(duongDan_ + "/con/cai-dat.json");
    EXPECT_EQ(doc(duongDan_), "x");
    EXPECT_EQ(c, khac());
}

TEST(CaiDat, DefaultFileIsInTheProgramFolder) {
    EXPECT_EQ(CaiDat::file(), QDir(Luat::thuMuc()).filePath("cai-dat.json"));
    // A file left from an earlier run would hide the defaults expected next.
    QFile::remove(CaiDat::file());
    EXPECT_EQ(CaiDat::tai(), CaiDat());
    CaiDat c;
    c.bangMau = "kinh";
    c.luu();
    EXPECT_EQ(CaiDat::tai(), c);
    QFile::remove(CaiDat::file());
}

/*
 * Checks how the interface language follows from the setting and the system languages, how those
 * languages are read from the locale variables, and that the setting can change while another
 * thread reads texts. The setting, the replacement language list and the environment belong to the
 * whole process, so scoped guards set them for a test or a row and put them back.
 */
#include "NgonNguTam.h"

#include "core/Chu.h"
#include "core/NgonNgu.h"

#include <gtest/gtest.h>

#include <QByteArray>

#include <atomic>
#include <map>
#include <optional>
#include <thread>

// Exactly "vi" or "en" decides alone. Otherwise only the first system language counts, by its
// language part and without regard to case: "VI-vn" is Vietnamese, "en-VN" is not, and an empty
// list means English.
TEST(NgonNgu, RuleChoosesBySettingThenFirstSystemLanguage) {
    struct Ca {
        const char* caiDat;
        QStringList heThong;
        bool viet;
    };
    const Ca cases[] = {
        {"vi", {"en-US"}, true},
        {"en", {"vi-VN"}, false},
        {"auto", {"vi"}, true},
        {"auto", {"vi-VN"}, true},
        {"auto", {"VI-vn"}, true},
        {"auto", {"vi_VN.UTF-8"}, true},
        {"auto", {"en-VN"}, false},
        {"auto", {"fr"}, false},
        {"auto", {}, false},
        {"auto", {"en", "vi"}, false},
        // The setting is compared exactly: anything else follows the system.
        {"EN", {"vi"}, true},
        {"Vi", {"en"}, false},
        {"fr", {"vi-VN"}, true},
        {"", {"fr"}, false},
    };
    for (const Ca& c : cases) {
        SCOPED_TRACE(std::string(c.caiDat) + " / " + c.heThong.join(',').toStdString());
        NgonNguTam tam(QString::fromLatin1(c.caiDat), c.heThong);
        EXPECT_EQ(NgonNgu::laViet(), c.viet);
        EXPECT_EQ(NgonNgu::chon("vi", "en"), c.viet ? "vi" : "en");
        EXPECT_EQ(NgonNgu::caiDat(), QString::fromLatin1(c.caiDat));
    }
    EXPECT_EQ(NgonNgu::caiDat(), "auto");
}

namespace {

// Replaces the locale variables for one test and restores them afterwards.
class MoiTruongTam {
public:
    // Clears every name in kTen before setting the given ones, so the real environment cannot leak
    // into a row. Names outside kTen would not be restored.
    explicit MoiTruongTam(const std::map<const char*, const char*>& gia) {
        for (const char* ten : kTen) {
            // qgetenv gives an empty result for both an unset and an empty variable, so the two
            // are told apart here.
            cu_[ten] = qEnvironmentVariableIsSet(ten) ? std::optional<QByteArray>(qgetenv(ten)) : std::nullopt;
            qunsetenv(ten);
        }
        for (const auto& [ten, v] : gia) qputenv(ten, v);
    }
    ~MoiTruongTam() {
        for (const auto& [ten, v] : cu_) {
            if (v)
                qputenv(ten, *v);
            else
                qunsetenv(ten);
        }
    }

private:
    static constexpr const char* kTen[] = {"LANGUAGE", "LC_ALL", "LC_MESSAGES", "LANG"};
    std::map<const char*, std::optional<QByteArray>> cu_;
};

}  // namespace

// The first non-empty entry of LANGUAGE wins, then LC_ALL, LC_MESSAGES and LANG. "C" and "POSIX"
// name no language and are passed over, so ":fr:vi" gives "fr" and LC_ALL=C falls through to
// LC_MESSAGES.
TEST(NgonNgu, SystemLanguagesComeFromTheLocaleEnvironment) {
    struct Ca {
        std::map<const char*, const char*> moiTruong;
        QStringList ketQua;
    };
    const Ca cases[] = {
        {{{"LANGUAGE", "vi:en"}, {"LANG", "en_US.UTF-8"}}, {"vi"}},
        {{{"LANGUAGE", ":fr:vi"}}, {"fr"}},
        {{{"LANGUAGE", ""}, {"LC_ALL", "vi_VN.UTF-8"}, {"LANG", "en_US.UTF-8"}}, {"vi_VN.UTF-8"}},
        {{{"LC_ALL", "C"}, {"LC_MESSAGES", "vi_VN.UTF-8"}, {"LANG", "en_US.UTF-8"}}, {"vi_VN.UTF-8"}},
        {{{"LANG", "en_GB.UTF-8"}}, {"en_GB.UTF-8"}},
        {{{"LANG", "POSIX"}}, {}},
        {{{"LANG", "C.UTF-8"}}, {}},
        {{}, {}},
    };
    for (const Ca& c : cases) {
        MoiTruongTam tam(c.moiTruong);
        EXPECT_EQ(NgonNgu::ngonNguHeThong(), c.ketQua);
    }
    {
        MoiTruongTam tam(std::map<const char*, const char*>{{"LANG", "vi_VN.UTF-8"}});
        EXPECT_TRUE(NgonNgu::heTiengViet());
        const QStringList thu{"en"};
        NgonNgu::datNgonNguHeThongThu(&thu);
        EXPECT_FALSE(NgonNgu::heTiengViet());
        NgonNgu::datNgonNguHeThongThu(nullptr);
        EXPECT_TRUE(NgonNgu::heTiengViet());
    }
}

TEST(NgonNgu, SettingCanBeReadFromAnotherThreadWhileItIsWritten) {
    NgonNguTam tam("vi");
    std::atomic<bool> xong{false};
    std::atomic<int> sai{0};
    std::thread doc([&] {
        while (!xong) {
            const QString s = Chu::congLoi(3696);
            // Either whole text is right, as the setting may flip at any moment; anything else
            // counts as an error.
            if (s != "Không mở được cổng 3696 cho bo đọc" && s != "Couldn't open port 3696 for the display") ++sai;
        }
    });
    for (int i = 0; i < 20000; ++i) NgonNgu::datCaiDat(i % 2 ? QStringLiteral("vi") : QStringLiteral("en"));
    // The reader loops until this is set, so joining first would wait forever.
    xong = true;
    doc.join();
    EXPECT_EQ(sai, 0);
}

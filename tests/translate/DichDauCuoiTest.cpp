// Quick translate end to end on an X server of the test's own: a text field in another process
// (Qt, GTK 3, GTK 4) with accessibility on and part of its text selected, quick translate in a
// process of its own on the same display, a double Control typed through XTest, the fake service
// answering with diacritics, an emoji and a combining mark. The field must hold the translation
// where the selection was, one undo must bring the source back, and the clipboard another
// application held (text, HTML and a picture) comes back byte for byte. An application that
// answers for its clipboard too late for it to be saved whole keeps it untouched: the selection
// is then replaced through accessibility alone.
#include "core/NgonNguTam.h"
#include "platform/linux/AtspiAccessibility.h"
#include "platform/linux/LinuxKeyWatch.h"
#include "platform/linux/QtPasteboard.h"
#include "platform/linux/X11FrontWindow.h"
#include "platform/linux/XTestKeyPoster.h"
#include "platform/BigPicture.h"
#include "platform/TestClipboardOwner.h"
#include "support/FakeTranslate.h"
#include "support/QtPrinters.h"
#include "support/SyncWait.h"
#include "support/Xvfb.h"
#include "translate/BongDich.h"
#include "translate/DichNhanh.h"

#include <QApplication>
#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTextCursor>
#include <QProcess>
#include <QSocketNotifier>
#include <QStandardPaths>
#include <gtest/gtest.h>

#include <cstdio>
#include <unistd.h>

namespace {

using testsupport::spinUntil;
using testsupport::syncWait;

const QString truoc = QStringLiteral("Nói: ");
const QString nguon = QStringLiteral("Xin chào các bạn");
const QString sau = QStringLiteral(" nhé!");
// Vietnamese diacritics, an emoji outside the first plane and a combining acute accent.
const QString banDich = QStringLiteral("Chào bạn 👋, cafe\u0301 ngon nhé");

// One line of JSON: every character of a text through a line-based pipe.
QByteArray json(const QString& s) {
    return QJsonDocument(QJsonArray{s}).toJson(QJsonDocument::Compact);
}

QString tuJson(const QByteArray& b) {
    return QJsonDocument::fromJson(b).array().at(0).toString();
}

// Runs `viec` for every line that arrives on standard input; "quit" ends the wait.
void theoDauVao(const std::function<void(const QByteArray&)>& viec, int ms) {
    bool het = false;
    QByteArray vao;
    QSocketNotifier n(STDIN_FILENO, QSocketNotifier::Read);
    QObject::connect(&n, &QSocketNotifier::activated, [&] {
        char buf[256];
        const auto k = ::read(STDIN_FILENO, buf, sizeof buf);
        if (k <= 0) {
            het = true;
            return;
        }
        vao.append(buf, k);
        for (qsizetype i; (i = vao.indexOf('\n')) >= 0;) {
            const QByteArray dong = vao.left(i).trimmed();
            vao.remove(0, i + 1);
            if (dong == "quit")
                het = true;
            else
                viec(dong);
        }
    });
    spinUntil([&] { return het; }, ms);
}

void noi(const QByteArray& dong) {
    std::fwrite(dong.constData(), 1, size_t(dong.size()), stdout);
    std::fputc('\n', stdout);
    std::fflush(stdout);
}

// The other application in Qt, run by the test below in a process of its own: a line edit, or a
// plain text edit when QUORVEL_TEST_O says "plain".
TEST(DichDauCuoi, DISABLED_OTuNhapQt) {
    const bool mot = qgetenv("QUORVEL_TEST_O") != "plain";
    QLineEdit dong;
    QPlainTextEdit vung;
    QWidget& o = mot ? static_cast<QWidget&>(dong) : vung;
    const auto chon = [&] {
        if (mot) {
            dong.setSelection(int(truoc.size()), int(nguon.size()));
            return;
        }
        QTextCursor c = vung.textCursor();
        c.setPosition(int(truoc.size()));
        c.setPosition(int(truoc.size() + nguon.size()), QTextCursor::KeepAnchor);
        vung.setTextCursor(c);
    };
    const auto chu = [&] { return mot ? dong.text() : vung.toPlainText(); };
    dong.setText(truoc + nguon + sau);
    vung.setPlainText(truoc + nguon + sau);
    o.resize(400, 80);
    o.show();
    o.activateWindow();
    o.setFocus();
    ASSERT_TRUE(spinUntil([&] { return o.hasFocus(); }, 10000));
    chon();
    noi("READY");
    theoDauVao(
        [&](const QByteArray& lenh) {
            if (lenh == "text") noi("TEXT:" + json(chu()));
            if (lenh == "refocus") {
                o.clearFocus();
                o.setFocus();
                chon();
                noi("READY");
            }
        },
        // Until the test says "quit", which it does when it ends.
        110000);
}

// Quick translate itself, on the display the test gives it: says LISTENING once it follows the
// accessibility bus, FOCUSED once it saw a field take the focus, and after a run the bubble's
// body and footer; it keeps the clipboard it put back until "quit". With QUORVEL_TEST_KHONG_PHIM
// set it has no keys to post, as on Wayland, and replaces through accessibility alone.
TEST(DichDauCuoi, DISABLED_BenDich) {
    qputenv("DISPLAY", qgetenv("QUORVEL_TEST_DISPLAY"));
    NgonNguTam nn("vi");
    testsupport::FakeTranslate fake;
    fake.translateWith([](const QString& text, const QString& target) -> std::optional<std::pair<QString, QString>> {
        if (text == nguon && target == QLatin1String("en")) return std::pair<QString, QString>{banDich, "vi"};
        return std::nullopt;
    });
    // Each application answers on its main thread; a loaded machine can keep one from it for
    // seconds, and this test is about where the text lands, not when.
    auto truyCap = std::make_shared<AtspiAccessibility>(20000);
    DichNhanh::MoiTruong mt;
    mt.phim = std::make_shared<LinuxKeyWatch>();
    mt.truyCap = truyCap;
    if (qgetenv("QUORVEL_TEST_KHONG_PHIM") != "1") mt.phimGia = std::make_shared<XTestKeyPoster>();
    // As the program has it on X11: other applications' clipboards read on a connection of its own.
    mt.banTam = std::make_shared<QtPasteboard>(qgetenv("DISPLAY"));
    mt.cuaSoTruoc = std::make_shared<X11FrontWindow>();
    // The paste crosses three processes and the accessibility bus: the same holds.
    mt.choDanMs = 20000;
    DichNhanh dich(true, QString(), mt);
    ASSERT_TRUE(static_cast<LinuxKeyWatch&>(*mt.phim).x11());
    syncWait(dich.xinQuyenXong());
    ASSERT_TRUE(dich.coQuyen());
    noi("LISTENING");
    ASSERT_TRUE(spinUntil([&] { return truyCap->focused().has_value(); }, 35000));
    noi("FOCUSED");
    bool xong = false;
    QObject::connect(&dich, &DichNhanh::chayXong, [&] { xong = true; });
    ASSERT_TRUE(spinUntil([&] { return xong; }, 45000)) << "running: " << dich.dangChay();
    noi("BODY:" + json(dich.bong().model().noiDung()));
    noi("FOOTER:" + json(dich.bong().model().chuDuoi()));
    noi("REQUESTS:" + QByteArray::number(fake.requests().size()));
    theoDauVao([](const QByteArray&) {}, 110000);
    mt.phim->stop();
}

// A child process that speaks lines.
struct TienTrinh {
    QProcess p;
    QByteArray ra;
    QByteArray daDoc;

    // The value after `khoa` on the next line that starts with it, waiting for it; the lines
    // before it are passed over.
    std::optional<QByteArray> cho(const QByteArray& khoa, int ms = 60000) {
        std::optional<QByteArray> kq;
        spinUntil(
            [&] {
                ra += p.readAllStandardOutput();
                for (qsizetype i; !kq && (i = ra.indexOf('\n')) >= 0;) {
                    const QByteArray dong = ra.left(i);
                    daDoc += dong + '\n';
                    ra.remove(0, i + 1);
                    if (dong.startsWith(khoa)) kq = dong.mid(khoa.size());
                }
                return kq.has_value() || p.state() == QProcess::NotRunning;
            },
            ms);
        return kq;
    }
    std::optional<QString> chuCuaO() {
        p.write("text\n");
        const std::optional<QByteArray> t = cho("TEXT:");
        if (!t) return std::nullopt;
        return tuJson(*t);
    }
    QString loi() { return QString::fromUtf8(p.readAllStandardError()); }
    ~TienTrinh() {
        if (p.state() == QProcess::NotRunning) return;
        p.write("quit\n");
        if (!p.waitForFinished(5000)) {
            p.kill();
            p.waitForFinished(5000);
        }
    }
};

bool chay(const QString& lenh, const QStringList& doi, const QByteArray& vao = {}) {
    QProcess p;
    p.start(lenh, doi);
    if (!p.waitForStarted()) return false;
    if (!vao.isEmpty()) p.write(vao);
    p.closeWriteChannel();
    return p.waitForFinished(10000) && p.exitCode() == 0;
}

struct O {
    const char* ten;
    // Empty for a Qt field; else the GTK version.
    const char* gtk;
    // The kind of field: "line" or "plain" in Qt, "entry", "view" or "source" in GTK.
    const char* loai;
    // Keys can be posted; without, the replacement goes through accessibility alone.
    bool phim;
    // How many undo steps bring the source back; 0: not checked. GTK 3's entry and text view
    // keep no undo history at all; GTK 4.8's entry undoes its own paste over a selection in two
    // steps; the accessibility service's delete and insert are steps of their own (and Qt's line
    // edit forgets its history on them).
    int hoanTac;
    // How late the application that holds the clipboard answers each request; 0: at once.
    int chamMs = 0;
    // How long a GTK application stays busy once it has the focus, as a large one starting does;
    // GTK 4 puts up the field's accessible only after.
    int banMs = 0;
};

void PrintTo(const O& o, std::ostream* os) {
    *os << o.ten;
}

class DichDauCuoiO : public ::testing::TestWithParam<O> {};

TEST_P(DichDauCuoiO, DoubleControlReplacesTheSelectionWholeAndUndoBringsItBack) {
    const O o = GetParam();
    for (const char* can : {"xdotool", "Xvfb", "xclip"})
        if (QStandardPaths::findExecutable(can).isEmpty()) GTEST_SKIP() << "no " << can;
    const QString launcher = QStringLiteral("/usr/libexec/at-spi-bus-launcher");
    if (!QFile::exists(launcher)) GTEST_SKIP() << "no accessibility bus launcher";
    if (qgetenv("QUORVEL_PRIVATE_BUS") != "1") GTEST_SKIP() << "needs the test's own session bus";
    // Debian's own Python, which python3-gi belongs to.
    const QString python = QStringLiteral("/usr/bin/python3");
    if (*o.gtk && !chay(python, {"-c", QStringLiteral("import gi; gi.require_version('Gtk', '%1.0')").arg(o.gtk)}))
        GTEST_SKIP() << "no GTK " << o.gtk << " for Python";
    if (o.loai == std::string("source") && !chay(python, {"-c", "import gi; gi.require_version('GtkSource', '4')"}))
        GTEST_SKIP() << "no GtkSourceView 4 for Python";

    testsupport::Xvfb x;
    ASSERT_TRUE(x.batDau(QStringLiteral("800x600x24")));

    // The accessibility bus of this test alone, on the test's session bus, before anything could
    // have it started by activation; its settings stay in memory.
    QProcess bus;
    bus.setProgram(launcher);
    bus.setArguments({QStringLiteral("--launch-immediately"), QStringLiteral("--a11y=0")});
    QProcessEnvironment busEnv = QProcessEnvironment::systemEnvironment();
    busEnv.insert("GSETTINGS_BACKEND", "memory");
    bus.setProcessEnvironment(busEnv);
    bus.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    bus.start();
    ASSERT_TRUE(bus.waitForStarted());
    const auto dungBus = qScopeGuard([&] {
        bus.terminate();
        bus.waitForFinished(5000);
    });
    ASSERT_TRUE(spinUntil(
        [] { return QDBusConnection::sessionBus().interface()->isServiceRegistered("org.a11y.Bus").value(); }, 10000));

    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("DISPLAY", QString::fromLatin1(x.display));
    env.insert("QUORVEL_TEST_DISPLAY", QString::fromLatin1(x.display));
    env.insert("GSETTINGS_BACKEND", "memory");
    env.insert("GSK_RENDERER", "cairo");
    env.insert("QT_QPA_PLATFORM", "xcb");
    env.insert("QT_LINUX_ACCESSIBILITY_ALWAYS_ON", "1");
    env.insert("QUORVEL_TEST_O", o.loai);
    // A run that does not replace says why in its trail.
    env.insert("QT_LOGGING_RULES", "quorvel.translate=true;quorvel.platform=true");
    if (!o.phim) env.insert("QUORVEL_TEST_KHONG_PHIM", "1");
    // What the user had on the clipboard, held by another application.
    const QByteArray png = xcbtest::bigPng({400, 300});
    // Larger than the owner's piece: the picture comes in pieces.
    ASSERT_GT(png.size(), 256 * 1024);
    const QList<xcbtest::TestClipboardOwner::Format> cuaBanTam{
        {"UTF8_STRING", QStringLiteral("giữ nguyên 👋").toUtf8()},
        {"text/html", QStringLiteral("<p>giữ <b>nguyên</b></p>").toUtf8()},
        {"image/png", png}};
    xcbtest::TestClipboardOwner chuBanTam(x.display, cuaBanTam, o.chamMs);
    ASSERT_TRUE(chuBanTam);

    TienTrinh ben;
    ben.p.setProcessEnvironment(env);
    ben.p.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    ben.p.start(QCoreApplication::applicationFilePath(),
                {"--gtest_also_run_disabled_tests", "--gtest_filter=DichDauCuoi.DISABLED_BenDich", "-display",
                 QString::fromLatin1(x.display)});
    ASSERT_TRUE(ben.cho("LISTENING")) << ben.daDoc.constData();

    TienTrinh app;
    app.p.setProcessEnvironment(env);
    if (*o.gtk)
        app.p.start(python, {QStringLiteral(QUORVEL_SOURCE_DIR "/tests/translate/o_nhap_gtk.py"), o.gtk, o.loai, truoc,
                             nguon, sau, QString::number(o.banMs)});
    else
        app.p.start(QCoreApplication::applicationFilePath(),
                    {"--gtest_also_run_disabled_tests", "--gtest_filter=DichDauCuoi.DISABLED_OTuNhapQt", "-display",
                     QString::fromLatin1(x.display)});
    ASSERT_TRUE(app.cho("READY")) << app.daDoc.constData() << app.loi().toStdString();
    // A focus taken while the field's accessibility was still starting is never told: the field
    // takes it again until quick translate has heard of it.
    bool thayO = false;
    for (int lan = 0; lan < 6 && !thayO; ++lan) {
        thayO = ben.cho("FOCUSED", 5000).has_value();
        if (!thayO) {
            app.p.write("refocus\n");
            ASSERT_TRUE(app.cho("READY"));
        }
    }
    ASSERT_TRUE(thayO) << ben.daDoc.constData();

    QProcess go;
    go.setProcessEnvironment(env);
    // The two taps in one burst: the detector times them as it handles them, so a pause of the
    // sender between them on a loaded machine would make them no double tap.
    go.start("xdotool", {"key", "--delay", "0", "Control_L", "Control_L"});
    ASSERT_TRUE(go.waitForFinished(10000));
    const std::optional<QByteArray> than = ben.cho("BODY:", 50000);
    ASSERT_TRUE(than) << ben.daDoc.constData();
    EXPECT_EQ(tuJson(*than), banDich);
    const std::optional<QByteArray> duoi = ben.cho("FOOTER:");
    ASSERT_TRUE(duoi);
    EXPECT_EQ(tuJson(*duoi), QStringLiteral("Đã thay bằng bản dịch · ⌘Z để hoàn tác"));
    EXPECT_EQ(ben.cho("REQUESTS:"), QByteArray("1"));

    EXPECT_EQ(app.chuCuaO(), truoc + banDich + sau);
    // Each format as it was, whoever holds the clipboard now.
    for (const auto& d : cuaBanTam) {
        QProcess clip;
        clip.setProcessEnvironment(env);
        clip.start("xclip", {"-selection", "clipboard", "-t", QString::fromLatin1(d.target), "-o"});
        ASSERT_TRUE(clip.waitForFinished(10000 + 2 * o.chamMs)) << d.target.constData();
        const QByteArray doc = clip.readAllStandardOutput();
        EXPECT_EQ(doc, d.data) << d.target.constData() << ": " << doc.size() << " bytes back of " << d.data.size();
    }

    if (!o.hoanTac) return;
    QStringList phim{"key", "--delay", "100"};
    for (int i = 0; i < o.hoanTac; ++i) phim << "ctrl+z";
    go.start("xdotool", phim);
    ASSERT_TRUE(go.waitForFinished(10000));
    std::optional<QString> sauHoanTac;
    spinUntil(
        [&] {
            sauHoanTac = app.chuCuaO();
            return sauHoanTac == truoc + nguon + sau;
        },
        10000);
    EXPECT_EQ(sauHoanTac, truoc + nguon + sau);
}

INSTANTIATE_TEST_SUITE_P(
    , DichDauCuoiO,
    ::testing::Values(
        O{"QtLine", "", "line", true, 1}, O{"QtPlain", "", "plain", true, 1}, O{"Gtk3Entry", "3", "entry", true, 0},
        O{"Gtk3TextView", "3", "view", true, 0}, O{"Gtk3SourceView", "3", "source", true, 1},
        O{"Gtk4Entry", "4", "entry", true, 2}, O{"Gtk4TextView", "4", "view", true, 1},
        O{"QtLineWithoutKeys", "", "line", false, 0}, O{"QtPlainWithoutKeys", "", "plain", false, 0},
        O{"Gtk3EntryWithoutKeys", "3", "entry", false, 0}, O{"Gtk3TextViewWithoutKeys", "3", "view", false, 0},
        O{"Gtk4EntryWithoutKeys", "4", "entry", false, 0}, O{"Gtk4TextViewWithoutKeys", "4", "view", false, 0},
        O{"Gtk4EntryStillStartingWithoutKeys", "4", "entry", false, 0, 0, 3000},
        O{"QtLineSlowClipboard", "", "line", true, 0, 1500}, O{"Gtk3EntrySlowClipboard", "3", "entry", true, 0, 1500}),
    [](const ::testing::TestParamInfo<O>& i) { return std::string(i.param.ten); });

TEST(AtspiOffsets, CodePointsAndUtf16UnitsMapOntoTheText) {
    const QString t = QStringLiteral("a👋e\u0301b");
    // Code points: a, the emoji, e, the accent, b; the emoji is two UTF-16 units.
    const struct {
        int offset;
        qsizetype index;
    } ma[] = {{0, 0}, {1, 1}, {2, 3}, {3, 4}, {4, 5}, {5, 6}};
    for (const auto& m : ma) {
        EXPECT_EQ(AtspiAccessibility::indexOf(t, m.offset, true), m.index) << m.offset;
        EXPECT_EQ(AtspiAccessibility::offsetOf(t, m.index, true), m.offset) << m.index;
        EXPECT_EQ(AtspiAccessibility::indexOf(t, int(m.index), false), m.index);
    }
    EXPECT_EQ(AtspiAccessibility::indexOf(t, 99, true), t.size());
    EXPECT_EQ(AtspiAccessibility::offsetOf(t, 99, false), int(t.size()));
}

}  // namespace

// The accessibility service against an application of the test's own on the private bus, which
// is also the accessibility bus: the application announces its focused field, then makes the
// field's accessible anew under another path without a word, as GTK 4 does while a window starts.
#include "platform/linux/AtspiAccessibility.h"
#include "support/SyncWait.h"

#include <QDBusArgument>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusMetaType>
#include <QDBusObjectPath>
#include <QDBusVariant>
#include <QDBusVirtualObject>
#include <QHash>
#include <gtest/gtest.h>

#include <functional>

namespace {

using testsupport::spinUntil;
using testsupport::syncWait;

constexpr uint focusedEditable = (1u << 12) | (1u << 7);
constexpr uint managesDescendants = 1u << 31;

struct Node {
    uint states = 0;
    QStringList children;
};

struct Child {
    QString service;
    QDBusObjectPath path;
};

QDBusArgument& operator<<(QDBusArgument& a, const Child& c) {
    a.beginStructure();
    a << c.service << c.path;
    a.endStructure();
    return a;
}

const QDBusArgument& operator>>(const QDBusArgument& a, Child& c) {
    a.beginStructure();
    a >> c.service >> c.path;
    a.endStructure();
    return a;
}

}  // namespace

Q_DECLARE_METATYPE(Child)

namespace {

// The launcher of the accessibility bus (it says the bus is this one) and one application's tree
// of elements; a path missing from `tree` answers as GLib does for an object that is gone.
class FakeApplication : public QDBusVirtualObject {
public:
    QDBusConnection conn = QDBusConnection::connectToBus(QDBusConnection::SessionBus, QStringLiteral("fake-atspi"));
    QHash<QString, Node> tree;
    QString text = QStringLiteral("Nói: Xin chào 👋 nhé");
    int statesAsked = 0;
    // Told of every call to a path that is not in `tree`.
    std::function<void(const QString&)> missing = [](const QString&) {};

    FakeApplication() {
        qDBusRegisterMetaType<Child>();
        qDBusRegisterMetaType<QList<Child>>();
        qDBusRegisterMetaType<QList<uint>>();
    }
    ~FakeApplication() override {
        conn.unregisterService(QStringLiteral("org.a11y.Bus"));
        conn.unregisterObject(QStringLiteral("/"), QDBusConnection::UnregisterTree);
        QDBusConnection::disconnectFromBus(QStringLiteral("fake-atspi"));
    }
    bool start() {
        return conn.isConnected() && conn.registerVirtualObject(QStringLiteral("/"), this, QDBusConnection::SubPath) &&
               conn.registerService(QStringLiteral("org.a11y.Bus"));
    }
    QString service() const { return conn.baseService(); }

    void announceFocus(const QString& path) {
        QDBusMessage s =
            QDBusMessage::createSignal(path, QStringLiteral("org.a11y.atspi.Event.Focus"), QStringLiteral("Focus"));
        s << QString() << 0 << 0 << QVariant::fromValue(QDBusVariant(0)) << QVariantMap();
        conn.send(s);
    }

    QString introspect(const QString&) const override { return {}; }

    bool handleMessage(const QDBusMessage& m, const QDBusConnection& c) override {
        const QString member = m.member();
        if (m.path() == QLatin1String("/org/a11y/bus")) {
            if (member == QLatin1String("GetAddress"))
                c.send(m.createReply(QString::fromUtf8(qgetenv("DBUS_SESSION_BUS_ADDRESS"))));
            else
                c.send(m.createReply(QVariant::fromValue(QDBusVariant(true))));  // IsEnabled
            return true;
        }
        const auto n = tree.constFind(m.path());
        if (n == tree.constEnd()) {
            missing(m.path());
            c.send(m.createErrorReply(QStringLiteral("org.freedesktop.DBus.Error.UnknownMethod"),
                                      QStringLiteral("Object does not exist at path “%1”").arg(m.path())));
            return true;
        }
        if (member == QLatin1String("GetState")) {
            ++statesAsked;
            c.send(m.createReply(QVariant::fromValue(QList<uint>{n->states, 0})));
        } else if (member == QLatin1String("GetChildren")) {
            QList<Child> list;
            for (const QString& p : n->children) list << Child{service(), QDBusObjectPath(p)};
            c.send(m.createReply(QVariant::fromValue(list)));
        } else if (member == QLatin1String("GetInterfaces")) {
            c.send(m.createReply(QStringList{QStringLiteral("org.a11y.atspi.Accessible"),
                                             QStringLiteral("org.a11y.atspi.Text"),
                                             QStringLiteral("org.a11y.atspi.EditableText")}));
        } else if (member == QLatin1String("GetNSelections")) {
            c.send(m.createReply(1));
        } else if (member == QLatin1String("GetSelection")) {
            c.send(m.createReply(QVariantList{5, 13}));
        } else if (member == QLatin1String("GetText")) {
            const int from = m.arguments().at(0).toInt(), to = m.arguments().at(1).toInt();
            c.send(m.createReply(text.mid(from, to - from)));
        } else {
            c.send(m.createErrorReply(QStringLiteral("org.freedesktop.DBus.Error.UnknownMethod"), member));
        }
        return true;
    }
};

const QString root = QStringLiteral("/org/a11y/atspi/accessible/root");

class AtspiAccessibilityTest : public ::testing::Test {
protected:
    FakeApplication app;
    // The search's time is bounded by one call's: generous here, so that only its bound on the
    // elements asked ends it, however loaded the machine.
    AtspiAccessibility a11y{60000};

    void SetUp() override {
        if (!QDBusConnection::sessionBus().isConnected() || !app.start()) GTEST_SKIP() << "no private bus";
        ASSERT_TRUE(syncWait(a11y.trusted()));
        window();
        app.announceFocus("/window/box/entry1");
        ASSERT_TRUE(spinUntil([&] { return a11y.focused().has_value(); }));
    }
    // A window with a field in a box and a label.
    void window() {
        app.tree.clear();
        app.tree[root] = {0, {"/window"}};
        app.tree["/window"] = {1u << 1, {"/window/box", "/window/label"}};
        app.tree["/window/box"] = {0, {"/window/box/entry1"}};
        app.tree["/window/label"] = {0, {}};
        app.tree["/window/box/entry1"] = {focusedEditable, {}};
    }
    // The entry's accessible made anew under `path`; the old one is gone, nothing announced.
    void remake(const QString& path, uint states = focusedEditable) {
        app.tree.remove("/window/box/entry1");
        app.tree["/window/box"].children = {path};
        app.tree[path] = {states, {}};
    }
};

TEST_F(AtspiAccessibilityTest, TheAnnouncedFieldGivesItsSelection) {
    const auto s = syncWait(a11y.focusedSelection());
    ASSERT_TRUE(s.has_value());
    EXPECT_EQ(s->text, QStringLiteral("Xin chào"));
    EXPECT_EQ(s->editable, std::optional<bool>(true));
    EXPECT_EQ(s->element, (AccessibleElement{app.service(), "/window/box/entry1"}));
}

TEST_F(AtspiAccessibilityTest, AFieldMadeAnewIsFoundInItsApplication) {
    remake("/window/box/entry2");
    const auto s = syncWait(a11y.focusedSelection());
    ASSERT_TRUE(s.has_value());
    EXPECT_EQ(s->text, QStringLiteral("Xin chào"));
    const AccessibleElement now{app.service(), "/window/box/entry2"};
    EXPECT_EQ(s->element, now);
    // Followed from then on: the next run asks the new element at once.
    EXPECT_EQ(a11y.focused(), std::optional<AccessibleElement>(now));
    app.statesAsked = 0;
    ASSERT_TRUE(syncWait(a11y.focusedSelection()).has_value());
    EXPECT_EQ(app.statesAsked, 1);
}

// As GTK 4 while its window starts on a busy machine: the focus is announced before the
// application has put up any element, root and all; they come once its main loop is free.
TEST_F(AtspiAccessibilityTest, AnApplicationStillPuttingUpItsTreeIsAskedAgain) {
    remake("/window/box/entry2");
    const QHash<QString, Node> later = app.tree;
    app.tree.clear();
    int rootMissing = 0;
    app.missing = [&](const QString& path) {
        if (path == root && ++rootMissing == 3) app.tree = later;
    };
    const auto s = syncWait(a11y.focusedSelection());
    ASSERT_TRUE(s.has_value());
    EXPECT_EQ(s->text, QStringLiteral("Xin chào"));
    EXPECT_EQ(s->element, (AccessibleElement{app.service(), "/window/box/entry2"}));
    EXPECT_EQ(rootMissing, 3);

    // One that never puts it up: the search ends within one call's time.
    AtspiAccessibility quick(300);
    ASSERT_TRUE(syncWait(quick.trusted()));
    app.announceFocus("/window/box/entry1");
    ASSERT_TRUE(spinUntil([&] { return quick.focused().has_value(); }));
    app.tree.clear();
    rootMissing = 0;
    app.missing = [&](const QString& path) { rootMissing += path == root; };
    EXPECT_FALSE(syncWait(quick.focusedSelection()).has_value());
    EXPECT_GE(rootMissing, 1);
}

TEST_F(AtspiAccessibilityTest, TheSearchEndsWithoutAFocusedElement) {
    struct Case {
        const char* name;
        std::function<void(QHash<QString, Node>&)> shape;
        int asked;
    };
    const Case cases[] = {
        {"the new field is not focused", [](auto&) {}, 5},
        // A row of the list holds the focus; its thousands of rows are never walked.
        {"a list that manages its rows",
         [](auto& t) {
             QStringList rows;
             for (int i = 0; i < 5000; ++i) rows << QStringLiteral("/list/%1").arg(i);
             t["/list"] = {managesDescendants, rows};
             t["/list/42"] = {focusedEditable, {}};
             t["/window"].children << "/list";
         },
         6},
        // A child that leads back up does not make the walk go round.
        {"a loop",
         [](auto& t) {
             t["/window/label"].children = {root, "/window"};
         },
         5},
        // A flat window of many elements: the walk stops at its bound.
        {"too many elements",
         [](auto& t) {
             for (int i = 0; i < 600; ++i) {
                 const QString p = QStringLiteral("/window/item/%1").arg(i);
                 t[p] = {};
                 t["/window"].children << p;
             }
             t["/window/item/599"] = {focusedEditable, {}};
         },
         512},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        window();
        remake("/window/box/entry2", 0);
        c.shape(app.tree);
        app.statesAsked = 0;
        EXPECT_FALSE(syncWait(a11y.focusedSelection()).has_value());
        EXPECT_EQ(app.statesAsked, c.asked);
        // Still the element announced last: the next run looks again.
        EXPECT_EQ(a11y.focused()->path, QStringLiteral("/window/box/entry1"));
    }
}

}  // namespace

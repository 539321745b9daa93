/*
 * Finds the focused text field of another application over the AT-SPI accessibility bus, and reads
 * or edits its text. trusted() asks the session bus whether accessibility is on and, through
 * listen(), opens a separate connection to the accessibility bus; without it, element calls bring
 * only errors or nothing. Focus events arriving there keep focused_ current, focusedSelection()
 * confirms it with the application, and textOf() and replaceText() work on an element such as the
 * one it returns. Methods that touch the object after a co_await hold a QPointer to it and give up
 * when it was destroyed meanwhile.
 */
#include "platform/linux/AtspiAccessibility.h"

#include "platform/Log.h"

#include <QDBusArgument>
#include <QDBusObjectPath>
#include <QDBusPendingCall>
#include <QDBusVariant>
#include <QElapsedTimer>
#include <QPointer>
#include <QSet>
#include <QtConcurrent>
#include <QCoro/QCoroDBusPendingCall>
#include <QCoro/QCoroFuture>
#include <QCoro/QCoroTimer>

#include <algorithm>
#include <atomic>
#include <chrono>

namespace {

// Bits of an element's state set.
constexpr int stateEditable = 7;
constexpr int stateFocused = 12;
constexpr int stateManagesDescendants = 31;

// How far a search for the focused element goes: the elements asked, at most.
constexpr int searchLimit = 512;
// The pauses before an application's tree is walked again, growing from the first to the last.
constexpr int firstPauseMs = 20;
constexpr int lastPauseMs = 320;

// The same path serves for each application, so a bus name alone is enough to start a walk or to
// ask for the toolkit.
const QString rootPath = QStringLiteral("/org/a11y/atspi/accessible/root");

// Also the name of the interface that GetAddress is called on.
const QString launcherName = QStringLiteral("org.a11y.Bus");
const QString launcherPath = QStringLiteral("/org/a11y/bus");

// The reply, an error message on any error.
QCoro::Task<QDBusMessage> reply(QDBusConnection bus, QDBusMessage m, int timeoutMs) {
    // A call left unanswered for timeoutMs ends as an error message, so the co_await finishes
    // either way and callers need only check the type.
    QDBusPendingCall c = bus.asyncCall(m, timeoutMs);
    const QDBusMessage r = co_await c;
    if (r.type() != QDBusMessage::ReplyMessage)
        qCDebug(logPlatform) << "AT-SPI:" << m.interface() << m.member() << m.path() << "failed:" << r.errorName()
                             << r.errorMessage();
    co_return r;
}

// The reply's arguments, absent on any error.
QCoro::Task<std::optional<QVariantList>> replyArguments(QDBusConnection bus, QDBusMessage m, int timeoutMs) {
    const QDBusMessage r = co_await reply(bus, m, timeoutMs);
    // A reply without arguments gives an empty list, not nullopt, so callers still check isEmpty()
    // before first().
    if (r.type() != QDBusMessage::ReplyMessage) co_return std::nullopt;
    co_return r.arguments();
}

// Whether an error says the application no longer has the element: GLib answers "Object does not
// exist" as an unknown method, Qt as an unknown object.
bool gone(const QDBusMessage& r) {
    static const QStringList names{QStringLiteral("org.freedesktop.DBus.Error.UnknownObject"),
                                   QStringLiteral("org.freedesktop.DBus.Error.UnknownMethod"),
                                   QStringLiteral("org.freedesktop.DBus.Error.UnknownInterface")};
    // A timeout or a lost connection is an error under another name, so it does not count as gone
    // and starts no new search.
    return r.type() == QDBusMessage::ErrorMessage && names.contains(r.errorName());
}

// The (service, path) pairs of GetChildren's answer.
QList<AccessibleElement> elements(const QVariant& v) {
    QList<AccessibleElement> out;
    if (!v.canConvert<QDBusArgument>()) return out;
    const QDBusArgument a = v.value<QDBusArgument>();
    // Checked before reading, since the extraction below relies on exactly this layout; an answer
    // of another shape counts as no children.
    if (a.currentSignature() != QLatin1String("a(so)")) return out;
    a.beginArray();
    while (!a.atEnd()) {
        AccessibleElement e;
        QDBusObjectPath path;
        a.beginStructure();
        a >> e.service >> path;
        a.endStructure();
        e.path = path.path();
        out << e;
    }
    a.endArray();
    return out;
}

// A call to the session bus's accessibility bus launcher.
QCoro::Task<std::optional<QVariantList>> callLauncher(QString iface, QString method, QVariantList args, int timeoutMs) {
    QDBusMessage m = QDBusMessage::createMethodCall(launcherName, launcherPath, iface, method);
    m.setArguments(args);
    const std::optional<QVariantList> reply = co_await replyArguments(QDBusConnection::sessionBus(), m, timeoutMs);
    co_return reply;
}

// The state set is an array of 32-bit words, lowest bits first: bit 12 is mask 0x1000 in word 0,
// bit 31 is 0x80000000 in the same word, and bit 32 would be the lowest of word 1. A bit beyond
// the words sent reads as not set.
bool hasBit(const QVariant& v, int bit) {
    QList<uint> a;
    if (v.canConvert<QDBusArgument>()) {
        const QDBusArgument arg = v.value<QDBusArgument>();
        arg >> a;
    } else {
        a = v.value<QList<uint>>();
    }
    const int o = bit / 32;
    return o < a.size() && (a.at(o) & (1u << (bit % 32)));
}

}  // namespace

// Contacts nothing; the connection is first made when trusted() reaches listen().
AtspiAccessibility::AtspiAccessibility(int timeoutMs) : timeoutMs_(timeoutMs) {}

// Qt keeps named connections in a table of its own, so destroying bus_ alone would leave this one
// open.
AtspiAccessibility::~AtspiAccessibility() {
    if (bus_) QDBusConnection::disconnectFromBus(bus_->name());
}

// True only when accessibility is switched on and the connection stands. Both are checked anew on
// each call, so calling it again also replaces a connection that was lost.
QCoro::Task<bool> AtspiAccessibility::trusted() {
    QPointer<AtspiAccessibility> self(this);
    const QVariantList question{QVariant(QStringLiteral("org.a11y.Status")), QVariant(QStringLiteral("IsEnabled"))};
    const std::optional<QVariantList> enabled = co_await callLauncher(QStringLiteral("org.freedesktop.DBus.Properties"),
                                                                      QStringLiteral("Get"), question, timeoutMs_);
    if (!self || !enabled || enabled->isEmpty()) co_return false;
    // Properties.Get wraps its value in a variant, which has to be unpacked before toBool() can
    // see it.
    if (!enabled->first().value<QDBusVariant>().variant().toBool()) {
        qCDebug(logPlatform) << "AT-SPI: toolkit accessibility is off";
        co_return false;
    }
    const bool listening = co_await listen();
    co_return listening;
}

// Switches accessibility on for the session, then answers with what trusted() finds.
QCoro::Task<bool> AtspiAccessibility::requestTrust() {
    QPointer<AtspiAccessibility> self(this);
    const QVariantList question{QVariant(QStringLiteral("org.a11y.Status")), QVariant(QStringLiteral("IsEnabled")),
                                QVariant::fromValue(QDBusVariant(true))};
    const std::optional<QVariantList> setReply = co_await callLauncher(
        QStringLiteral("org.freedesktop.DBus.Properties"), QStringLiteral("Set"), question, timeoutMs_);
    // The outcome is judged by reading the property back, so a failed Set shows up there.
    Q_UNUSED(setReply);
    if (!self) co_return false;
    const bool nowTrusted = co_await trusted();
    co_return nowTrusted;
}

// Leaves one connection to the bus's present address. The address is asked for each time, because
// a restarted bus may have another one. The old connection is dropped only after the new one
// stands, so a failed attempt leaves bus_, address_ and focused_ as they were.
QCoro::Task<bool> AtspiAccessibility::listen() {
    QPointer<AtspiAccessibility> self(this);
    const std::optional<QVariantList> addressReply =
        co_await callLauncher(launcherName, QStringLiteral("GetAddress"), QVariantList(), timeoutMs_);
    if (!self || !addressReply || addressReply->isEmpty()) co_return false;
    const QString address = addressReply->first().toString();
    if (address.isEmpty()) {
        qCInfo(logPlatform) << "AT-SPI: the accessibility bus gives no address";
        co_return false;
    }
    if (bus_ && bus_->isConnected() && address == address_) co_return true;

    // Connecting waits for the bus's handshake: done on a worker.
    static std::atomic<int> connections{0};
    // connectToBus() hands back the existing connection when a name is already taken, so each
    // attempt needs a fresh one. The counter is shared by all instances.
    const QString name = QStringLiteral("quorvel-a11y-") + QString::number(++connections);
    QFuture<bool> connecting =
        QtConcurrent::run([address, name] { return QDBusConnection::connectToBus(address, name).isConnected(); });
    const bool connected = co_await connecting;
    // The destructor has already run and knew nothing of this connection, as bus_ never held it;
    // it is closed here.
    if (!self) {
        QDBusConnection::disconnectFromBus(name);
        co_return false;
    }
    if (!connected) {
        qCWarning(logPlatform) << "AT-SPI: cannot connect to the accessibility bus";
        QDBusConnection::disconnectFromBus(name);
        co_return false;
    }
    // When two calls overlap, the one that finishes later replaces the connection of the earlier,
    // which this closes.
    if (bus_) QDBusConnection::disconnectFromBus(bus_->name());
    bus_ = QDBusConnection(name);
    address_ = address;
    // The element was named by a service on the old connection; on the new bus that name may be
    // nobody's or another application's.
    focused_.reset();
    // An empty service and path match every sender and every object, so one subscription covers
    // all applications. The slots are found by their text signature at run time: renaming them or
    // changing their parameter breaks this without a compile error.
    bus_->connect(QString(), QString(), QStringLiteral("org.a11y.atspi.Event.Object"), QStringLiteral("StateChanged"),
                  this, SLOT(stateChanged(QDBusMessage)));
    bus_->connect(QString(), QString(), QStringLiteral("org.a11y.atspi.Event.Focus"), QStringLiteral("Focus"), this,
                  SLOT(focusEvent(QDBusMessage)));
    // Applications send the events someone has asked the registry for.
    for (const QString& event : {QStringLiteral("object:state-changed:focused"), QStringLiteral("focus:")}) {
        QDBusMessage m = QDBusMessage::createMethodCall(
            QStringLiteral("org.a11y.atspi.Registry"), QStringLiteral("/org/a11y/atspi/registry"),
            QStringLiteral("org.a11y.atspi.Registry"), QStringLiteral("RegisterEvent"));
        m.setArguments({QVariant(event), QVariant(QStringList()), QVariant(QString())});
        // The replies are not looked at, so a true result means connected, not that the registry
        // accepted the request.
        bus_->asyncCall(m, timeoutMs_);
    }
    co_return true;
}

// Argument 0 names the state and argument 1 is 1 when it was gained. A loss clears focused_ only
// when it comes from the element held: if B reports its gain before A reports its loss, B stays.
void AtspiAccessibility::stateChanged(const QDBusMessage& m) {
    const QVariantList a = m.arguments();
    if (a.size() < 2 || a.at(0).toString() != QLatin1String("focused")) return;
    const AccessibleElement e{m.service(), m.path()};
    qCDebug(logPlatform) << "AT-SPI: focused" << a.at(1).toInt() << e.service << e.path;
    if (a.at(1).toInt() == 1)
        focused_ = e;
    else if (focused_ == e)
        focused_.reset();
}

// Reports a gain only. A focus that has since ended is cleared by stateChanged() or turned down by
// the state check in focusedSelection().
void AtspiAccessibility::focusEvent(const QDBusMessage& m) {
    qCDebug(logPlatform) << "AT-SPI: focus" << m.service() << m.path();
    focused_ = AccessibleElement{m.service(), m.path()};
}

// Sends one method call to an element and returns the whole message, errors included, so that
// gone() can tell a vanished element from other failures. `iface` is the short name: "Text"
// becomes org.a11y.atspi.Text.
QCoro::Task<QDBusMessage> AtspiAccessibility::ask(AccessibleElement e, QString iface, QString method,
                                                  QVariantList args) {
    QDBusMessage m =
        QDBusMessage::createMethodCall(e.service, e.path, QStringLiteral("org.a11y.atspi.") + iface, method);
    // Disconnected is not among the names gone() knows, so a missing connection is not mistaken
    // for a vanished element.
    if (!bus_ || !bus_->isConnected()) co_return m.createErrorReply(QDBusError::Disconnected, QString());
    m.setArguments(args);
    // reply() gets its own handle to the connection, so listen() may replace bus_ while the answer
    // is awaited.
    const QDBusMessage r = co_await reply(*bus_, m, timeoutMs_);
    co_return r;
}

// For callers to whom the kind of failure does not matter; ask() keeps the error.
QCoro::Task<std::optional<QVariantList>> AtspiAccessibility::call(AccessibleElement e, QString iface, QString method,
                                                                  QVariantList args) {
    const QDBusMessage r = co_await ask(e, iface, method, args);
    if (r.type() != QDBusMessage::ReplyMessage) co_return std::nullopt;
    co_return r.arguments();
}

// Walks the application's tree breadth first from its root until an element has the focused state.
// The count and the clock span all repeated walks, so searchLimit and timeoutMs_ bound the search
// as a whole. Time is checked between elements; calls already begun are still waited for.
QCoro::Task<std::optional<AccessibleElement>> AtspiAccessibility::findFocused(QString service) {
    QPointer<AtspiAccessibility> self(this);
    QElapsedTimer clock;
    clock.start();
    int asked = 0;
    // The pauses run 20, 40, 80, 160, 320 and then stay at 320 ms.
    for (int pause = firstPauseMs;; pause = std::min(2 * pause, lastPauseMs)) {
        // Whether an element the walk met, the root or one a parent listed, was not there.
        bool missing = false;
        QList<AccessibleElement> queue{{service, rootPath}};
        // Keeps an element listed by two parents, or a loop in the tree, from being asked twice in
        // one walk. Paths suffice, as the service is the same throughout.
        QSet<QString> seen{rootPath};
        while (!queue.isEmpty() && asked < searchLimit && clock.elapsed() < timeoutMs_) {
            const AccessibleElement e = queue.takeFirst();
            ++asked;
            const QDBusMessage state =
                co_await ask(e, QStringLiteral("Accessible"), QStringLiteral("GetState"), QVariantList());
            if (!self) co_return std::nullopt;
            missing = missing || gone(state);
            // An element that does not tell its state is passed over together with everything
            // below it.
            if (state.type() != QDBusMessage::ReplyMessage || state.arguments().isEmpty()) continue;
            const QVariant states = state.arguments().first();
            if (hasBit(states, stateFocused)) {
                qCDebug(logPlatform) << "AT-SPI: found the focus at" << e.path << "after" << asked << "elements";
                co_return e;
            }
            // A list or table that manages its rows may hold thousands of them, made as they are
            // asked for; the focus in one of them is no text field's.
            if (hasBit(states, stateManagesDescendants)) continue;
            const std::optional<QVariantList> children =
                co_await call(e, QStringLiteral("Accessible"), QStringLiteral("GetChildren"), QVariantList());
            if (!self) co_return std::nullopt;
            if (!children || children->isEmpty()) continue;
            // Children that belong to another bus name are left out: the search stays within this
            // application.
            for (const AccessibleElement& c : elements(children->first()))
                if (c.service == service && !seen.contains(c.path)) {
                    seen.insert(c.path);
                    queue << c;
                }
        }
        // GTK 4 announces the focus before it has put up its elements, root and all: that waits
        // until its main loop is free, which takes seconds for an application starting on a busy
        // machine. Its tree is walked again, after a pause, while the time lasts.
        if (!missing || asked >= searchLimit || clock.elapsed() + pause >= timeoutMs_) break;
        qCDebug(logPlatform) << "AT-SPI:" << service << "has not put up all its elements; looking again in" << pause
                             << "ms";
        // Events are still handled during the pause, so focused_ may change before the search
        // ends.
        co_await QCoro::sleepFor(std::chrono::milliseconds(pause));
        if (!self) co_return std::nullopt;
    }
    qCDebug(logPlatform) << "AT-SPI: no focused element found in" << service;
    co_return std::nullopt;
}

// Gives the selected text of the focused element, whether it can be edited, and the element
// itself. Nothing comes back unless the element confirms that it has the focus now.
QCoro::Task<std::optional<AccessibleSelection>> AtspiAccessibility::focusedSelection() {
    QPointer<AtspiAccessibility> self(this);
    if (!focused_) co_return std::nullopt;
    // A copy, because focus events can change focused_ during any of the waits below.
    AccessibleElement e = *focused_;
    const QDBusMessage asked =
        co_await ask(e, QStringLiteral("Accessible"), QStringLiteral("GetState"), QVariantList());
    if (!self) co_return std::nullopt;
    // Stays absent after a failure other than a vanished element, which ends the call at the focus
    // check below.
    std::optional<QVariantList> state;
    if (asked.type() == QDBusMessage::ReplyMessage) {
        state = asked.arguments();
    } else if (gone(asked)) {
        // Some toolkits (GTK 4 while a window starts) make an element's accessible anew without a
        // focus event for the new one: the focus is then looked for in the same application.
        const std::optional<AccessibleElement> found = co_await findFocused(e.service);
        if (!self || !found) co_return std::nullopt;
        // Stored only if no event has moved the focus during the search; a newer focus must not be
        // overwritten.
        if (focused_ == e) focused_ = *found;
        e = *found;
        state = co_await call(e, QStringLiteral("Accessible"), QStringLiteral("GetState"), QVariantList());
        if (!self) co_return std::nullopt;
    }
    // The remembered focus may be out of date, so the element's own state has the last word.
    if (!state || state->isEmpty() || !hasBit(state->first(), stateFocused)) co_return std::nullopt;

    // Absent when the interfaces could not be read. True takes both the EditableText interface and
    // the editable state, so a read-only field that offers the interface gives false.
    std::optional<bool> editable;
    const std::optional<QVariantList> interfaces =
        co_await call(e, QStringLiteral("Accessible"), QStringLiteral("GetInterfaces"), QVariantList());
    if (!self) co_return std::nullopt;
    if (interfaces && !interfaces->isEmpty())
        editable = interfaces->first().toStringList().contains(QStringLiteral("org.a11y.atspi.EditableText")) &&
                   hasBit(state->first(), stateEditable);

    // Absent when the text could not be read, empty when the element answers that nothing is
    // selected.
    std::optional<QString> text;
    const std::optional<QVariantList> n =
        co_await call(e, QStringLiteral("Text"), QStringLiteral("GetNSelections"), QVariantList());
    if (!self) co_return std::nullopt;
    if (n && !n->isEmpty()) {
        if (n->first().toInt() < 1) {
            text = QString();
        } else {
            // Only the first selection, index 0, is read, even where an element has several.
            const QVariantList firstSelection{QVariant(0)};
            const std::optional<QVariantList> selection =
                co_await call(e, QStringLiteral("Text"), QStringLiteral("GetSelection"), firstSelection);
            if (!self) co_return std::nullopt;
            if (selection && selection->size() >= 2) {
                // These offsets go straight back to the application that gave them, so they need
                // no conversion to QString indexes.
                const int start = selection->at(0).toInt(), end = selection->at(1).toInt();
                const QVariantList range{QVariant(start), QVariant(end)};
                const std::optional<QVariantList> t =
                    co_await call(e, QStringLiteral("Text"), QStringLiteral("GetText"), range);
                if (!self) co_return std::nullopt;
                if (t && !t->isEmpty()) text = t->first().toString();
            }
        }
    }
    if (text) co_return AccessibleSelection{*text, editable, e};
    // Tests whether editability is known, not whether it is true: an element that cannot be edited
    // also gets an answer, with an empty selection.
    if (editable) co_return AccessibleSelection{QString(), editable, e};
    co_return std::nullopt;
}

// Turns an offset of the bus into an index of the QString. With "a", an emoji of two UTF-16 units
// and "b", code point offset 2 gives index 3, just before "b"; counted in UTF-16 units it stays 2.
// Offsets below 0 give 0, those beyond the end give the text's size.
qsizetype AtspiAccessibility::indexOf(const QString& text, int offset, bool codePoints) {
    if (offset <= 0) return 0;
    if (!codePoints) return std::min<qsizetype>(offset, text.size());
    qsizetype i = 0;
    // A surrogate without its partner counts as one character, as it does in toUcs4().
    for (int n = 0; n < offset && i < text.size(); ++n)
        i += text.at(i).isHighSurrogate() && i + 1 < text.size() && text.at(i + 1).isLowSurrogate() ? 2 : 1;
    return i;
}

// The way back from indexOf(): in the same text, index 3 gives code point offset 2. Index 2, in
// the middle of the emoji, gives 2 as well, so a split pair counts as whole.
int AtspiAccessibility::offsetOf(const QString& text, qsizetype index, bool codePoints) {
    index = std::clamp<qsizetype>(index, 0, text.size());
    if (!codePoints) return int(index);
    int n = 0;
    for (qsizetype i = 0; i < index; ++i)
        if (!text.at(i).isLowSurrogate() || i == 0 || !text.at(i - 1).isHighSurrogate()) ++n;
    return n;
}

// Reads one property of an element. The call goes to the standard Properties interface with the
// AT-SPI interface as an argument, so ask(), which puts its own prefix on the interface, cannot
// serve here.
QCoro::Task<std::optional<QVariant>> AtspiAccessibility::property(AccessibleElement e, QString iface, QString name) {
    if (!bus_ || !bus_->isConnected()) co_return std::nullopt;
    QDBusMessage m = QDBusMessage::createMethodCall(
        e.service, e.path, QStringLiteral("org.freedesktop.DBus.Properties"), QStringLiteral("Get"));
    m.setArguments({QVariant(QStringLiteral("org.a11y.atspi.") + iface), QVariant(name)});
    const std::optional<QVariantList> reply = co_await replyArguments(*bus_, m, timeoutMs_);
    if (!reply || reply->isEmpty()) co_return std::nullopt;
    co_return reply->first().value<QDBusVariant>().variant();
}

QCoro::Task<std::optional<int>> AtspiAccessibility::textProperty(AccessibleElement e, QString name) {
    const std::optional<QVariant> v = co_await property(e, QStringLiteral("Text"), name);
    // Stays false both when the property is missing and when it is no number, which keeps a real 0
    // apart from a failure.
    bool ok = false;
    const int n = v ? v->toInt(&ok) : 0;
    if (!ok) co_return std::nullopt;
    co_return n;
}

// Tells whether the application's InsertText measures its length in UTF-16 units. The answer is
// kept per bus name, so later edits there save a round trip.
QCoro::Task<bool> AtspiAccessibility::utf16Lengths(AccessibleElement e) {
    QPointer<AtspiAccessibility> self(this);
    // Used up before the first co_await: an insert by another call during a wait could invalidate
    // the iterator.
    const auto biet = toolkitCountsUtf16_.constFind(e.service);
    if (biet != toolkitCountsUtf16_.constEnd()) co_return *biet;
    const AccessibleElement root{e.service, rootPath};
    const std::optional<QVariant> name =
        co_await property(root, QStringLiteral("Application"), QStringLiteral("ToolkitName"));
    if (!self) co_return false;
    // No answer counts as another toolkit, and that too is remembered.
    const bool qt = name && name->toString().compare(QLatin1String("Qt"), Qt::CaseInsensitive) == 0;
    toolkitCountsUtf16_.insert(e.service, qt);
    co_return qt;
}

// Fetches the whole text and works out the unit of the element's offsets by comparing its
// character count with the text. For "a", an emoji and "b", a count of 4 means UTF-16 units and 3
// means code points. Without surrogate pairs the two agree and codePoints stays false.
QCoro::Task<std::optional<AtspiAccessibility::Contents>> AtspiAccessibility::contents(AccessibleElement e) {
    QPointer<AtspiAccessibility> self(this);
    const std::optional<int> count = co_await textProperty(e, QStringLiteral("CharacterCount"));
    if (!self || !count || *count < 0) co_return std::nullopt;
    // The end as a number: GTK 4 answers "to the end" (-1) with nothing.
    const QVariantList range{QVariant(0), QVariant(*count)};
    const std::optional<QVariantList> t = co_await call(e, QStringLiteral("Text"), QStringLiteral("GetText"), range);
    if (!self || !t || t->isEmpty()) co_return std::nullopt;
    Contents c;
    c.text = t->first().toString();
    if (*count == c.text.size()) co_return c;
    if (*count == c.text.toUcs4().size()) {
        c.codePoints = true;
        co_return c;
    }
    // Offsets that match neither count cannot be mapped onto the text.
    co_return std::nullopt;
}

// Returns the text with its selection as QString indexes; without a selection, both ends lie at
// the caret.
QCoro::Task<std::optional<AccessibleText>> AtspiAccessibility::textOf(AccessibleElement element) {
    QPointer<AtspiAccessibility> self(this);
    const std::optional<Contents> c = co_await contents(element);
    if (!self || !c) co_return std::nullopt;
    int start = 0, end = 0;
    const std::optional<QVariantList> n =
        co_await call(element, QStringLiteral("Text"), QStringLiteral("GetNSelections"), QVariantList());
    if (!self || !n || n->isEmpty()) co_return std::nullopt;
    if (n->first().toInt() > 0) {
        const QVariantList firstSelection{QVariant(0)};
        const std::optional<QVariantList> selection =
            co_await call(element, QStringLiteral("Text"), QStringLiteral("GetSelection"), firstSelection);
        if (!self || !selection || selection->size() < 2) co_return std::nullopt;
        // A selection may be reported with its ends reversed; callers get the start first.
        start = std::min(selection->at(0).toInt(), selection->at(1).toInt());
        end = std::max(selection->at(0).toInt(), selection->at(1).toInt());
    } else {
        const std::optional<int> caret = co_await textProperty(element, QStringLiteral("CaretOffset"));
        if (!self) co_return std::nullopt;
        // An element that gives no caret offset is treated as having the caret at the beginning.
        start = end = caret.value_or(0);
    }
    AccessibleText t;
    t.text = c->text;
    t.selectionStart = indexOf(c->text, start, c->codePoints);
    t.selectionEnd = indexOf(c->text, end, c->codePoints);
    co_return t;
}

// Replaces the UTF-16 range from `from` up to but not including `to`. Replacing 1 to 3 of "hello"
// by "XY" inserts at 3, giving "helXYlo", then deletes 1 to 3, leaving "hXYlo".
QCoro::Task<bool> AtspiAccessibility::replaceText(AccessibleElement element, qsizetype from, qsizetype to,
                                                  QString text) {
    QPointer<AtspiAccessibility> self(this);
    const std::optional<Contents> c = co_await contents(element);
    // The range is checked against the text as it is now, which may have become shorter since the
    // caller read it.
    if (!self || !c || from < 0 || to < from || to > c->text.size()) co_return false;
    // Both offsets hold for the deletion too, because the insertion happens at `end` and moves
    // nothing before it.
    const int start = offsetOf(c->text, from, c->codePoints), end = offsetOf(c->text, to, c->codePoints);
    // The new text goes in after the old before the old goes: an insert that fails or comes late
    // then never leaves the selection deleted.
    if (!text.isEmpty()) {
        // The length of the new text: Qt's bridge cuts or pads the text to it in UTF-16 units; GTK's
        // (and every bridge over ATK) reads it as bytes of UTF-8.
        const bool utf16 = co_await utf16Lengths(element);
        if (!self) co_return false;
        // A single "é" has length 1 for Qt and 2 for the others.
        const int length = int(utf16 ? text.size() : text.toUtf8().size());
        const QVariantList insertArgs{QVariant(end), QVariant(text), QVariant(length)};
        const std::optional<QVariantList> inserted =
            co_await call(element, QStringLiteral("EditableText"), QStringLiteral("InsertText"), insertArgs);
        if (!self || !inserted || inserted->isEmpty() || !inserted->first().toBool()) co_return false;
    }
    // With an empty range there is nothing to delete: the insertion was the whole job, or there
    // was none to do.
    if (end == start) co_return true;
    const QVariantList range{QVariant(start), QVariant(end)};
    const std::optional<QVariantList> deleted =
        co_await call(element, QStringLiteral("EditableText"), QStringLiteral("DeleteText"), range);
    if (!self) co_return false;
    // False here, after an insertion, means the new text stands behind the old, which is still
    // there.
    co_return deleted && !deleted->isEmpty() && deleted->first().toBool();
}

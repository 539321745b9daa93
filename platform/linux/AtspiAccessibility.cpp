#include "platform/linux/AtspiAccessibility.h"

#include <QDBusArgument>
#include <QDBusPendingCall>
#include <QDBusVariant>
#include <QPointer>
#include <QtConcurrent>
#include <QCoro/QCoroDBusPendingCall>
#include <QCoro/QCoroFuture>

#include <atomic>

namespace {

constexpr int hanMs = 2000;
constexpr int trangThaiSua = 7;     // editable
constexpr int trangThaiTapTrung = 12;  // focused

const QString busTen = QStringLiteral("org.a11y.Bus");
const QString busDuong = QStringLiteral("/org/a11y/bus");

QCoro::Task<std::optional<QVariantList>> goiPhien(QString iface, QString method, QVariantList args) {
    QDBusMessage m = QDBusMessage::createMethodCall(busTen, busDuong, iface, method);
    m.setArguments(args);
    QDBusPendingCall c = QDBusConnection::sessionBus().asyncCall(m, hanMs);
    const QDBusMessage r = co_await c;
    if (r.type() != QDBusMessage::ReplyMessage) co_return std::nullopt;
    co_return r.arguments();
}

bool coBit(const QVariant& v, int bit) {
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

AtspiAccessibility::AtspiAccessibility() = default;

AtspiAccessibility::~AtspiAccessibility() {
    if (bus_) QDBusConnection::disconnectFromBus(bus_->name());
}

QCoro::Task<bool> AtspiAccessibility::trusted() {
    QPointer<AtspiAccessibility> self(this);
    const QVariantList hoi{QVariant(QStringLiteral("org.a11y.Status")), QVariant(QStringLiteral("IsEnabled"))};
    const std::optional<QVariantList> bat =
        co_await goiPhien(QStringLiteral("org.freedesktop.DBus.Properties"), QStringLiteral("Get"), hoi);
    if (!self || !bat || bat->isEmpty()) co_return false;
    if (!bat->first().value<QDBusVariant>().variant().toBool()) co_return false;
    const bool nghe = co_await listen();
    co_return nghe;
}

QCoro::Task<bool> AtspiAccessibility::requestTrust() {
    QPointer<AtspiAccessibility> self(this);
    const QVariantList hoi{QVariant(QStringLiteral("org.a11y.Status")), QVariant(QStringLiteral("IsEnabled")),
                           QVariant::fromValue(QDBusVariant(true))};
    const std::optional<QVariantList> dat =
        co_await goiPhien(QStringLiteral("org.freedesktop.DBus.Properties"), QStringLiteral("Set"), hoi);
    Q_UNUSED(dat);
    if (!self) co_return false;
    const bool co = co_await trusted();
    co_return co;
}

QCoro::Task<bool> AtspiAccessibility::listen() {
    QPointer<AtspiAccessibility> self(this);
    const std::optional<QVariantList> dc = co_await goiPhien(busTen, QStringLiteral("GetAddress"), QVariantList());
    if (!self || !dc || dc->isEmpty()) co_return false;
    const QString diaChi = dc->first().toString();
    if (diaChi.isEmpty()) co_return false;
    if (bus_ && bus_->isConnected() && diaChi == address_) co_return true;

    // Connecting waits for the bus's handshake: done on a worker.
    static std::atomic<int> dem{0};
    const QString ten = QStringLiteral("quorvel-a11y-") + QString::number(++dem);
    QFuture<bool> noi = QtConcurrent::run([diaChi, ten] { return QDBusConnection::connectToBus(diaChi, ten).isConnected(); });
    const bool daNoi = co_await noi;
    if (!self) {
        QDBusConnection::disconnectFromBus(ten);
        co_return false;
    }
    if (!daNoi) {
        QDBusConnection::disconnectFromBus(ten);
        co_return false;
    }
    if (bus_) QDBusConnection::disconnectFromBus(bus_->name());
    bus_ = QDBusConnection(ten);
    address_ = diaChi;
    focused_.reset();
    bus_->connect(QString(), QString(), QStringLiteral("org.a11y.atspi.Event.Object"), QStringLiteral("StateChanged"), this,
                  SLOT(stateChanged(QDBusMessage)));
    bus_->connect(QString(), QString(), QStringLiteral("org.a11y.atspi.Event.Focus"), QStringLiteral("Focus"), this,
                  SLOT(focusEvent(QDBusMessage)));
    // Applications send the events someone has asked the registry for.
    for (const QString& su : {QStringLiteral("object:state-changed:focused"), QStringLiteral("focus:")}) {
        QDBusMessage m = QDBusMessage::createMethodCall(QStringLiteral("org.a11y.atspi.Registry"), QStringLiteral("/org/a11y/atspi/registry"),
                                                        QStringLiteral("org.a11y.atspi.Registry"), QStringLiteral("RegisterEvent"));
        m.setArguments({QVariant(su), QVariant(QStringList()), QVariant(QString())});
        bus_->asyncCall(m, hanMs);
    }
    co_return true;
}

void AtspiAccessibility::stateChanged(const QDBusMessage& m) {
    const QVariantList a = m.arguments();
    if (a.size() < 2 || a.at(0).toString() != QLatin1String("focused")) return;
    const AccessibleElement e{m.service(), m.path()};
    if (a.at(1).toInt() == 1) {
        focused_ = e;
        emit focusChanged();
    } else if (focused_ == e) {
        focused_.reset();
        emit focusChanged();
    }
}

void AtspiAccessibility::focusEvent(const QDBusMessage& m) {
    focused_ = AccessibleElement{m.service(), m.path()};
    emit focusChanged();
}

QCoro::Task<std::optional<QVariantList>> AtspiAccessibility::call(AccessibleElement e, QString iface, QString method,
                                                                    QVariantList args) {
    if (!bus_ || !bus_->isConnected()) co_return std::nullopt;
    QDBusMessage m = QDBusMessage::createMethodCall(e.service, e.path, QStringLiteral("org.a11y.atspi.") + iface, method);
    m.setArguments(args);
    QDBusPendingCall c = bus_->asyncCall(m, hanMs);
    const QDBusMessage r = co_await c;
    if (r.type() != QDBusMessage::ReplyMessage) co_return std::nullopt;
    co_return r.arguments();
}

QCoro::Task<std::optional<AccessibleSelection>> AtspiAccessibility::focusedSelection() {
    QPointer<AtspiAccessibility> self(this);
    if (!focused_) co_return std::nullopt;
    const AccessibleElement e = *focused_;
    const std::optional<QVariantList> st = co_await call(e, QStringLiteral("Accessible"), QStringLiteral("GetState"), QVariantList());
    if (!self || !st || st->isEmpty() || !coBit(st->first(), trangThaiTapTrung)) co_return std::nullopt;

    std::optional<bool> suaDuoc;
    const std::optional<QVariantList> gd = co_await call(e, QStringLiteral("Accessible"), QStringLiteral("GetInterfaces"), QVariantList());
    if (!self) co_return std::nullopt;
    if (gd && !gd->isEmpty())
        suaDuoc = gd->first().toStringList().contains(QStringLiteral("org.a11y.atspi.EditableText")) &&
                  coBit(st->first(), trangThaiSua);

    std::optional<QString> chu;
    const std::optional<QVariantList> n = co_await call(e, QStringLiteral("Text"), QStringLiteral("GetNSelections"), QVariantList());
    if (!self) co_return std::nullopt;
    if (n && !n->isEmpty()) {
        if (n->first().toInt() < 1) {
            chu = QString();
        } else {
            const QVariantList so{QVariant(0)};
            const std::optional<QVariantList> ch = co_await call(e, QStringLiteral("Text"), QStringLiteral("GetSelection"), so);
            if (!self) co_return std::nullopt;
            if (ch && ch->size() >= 2) {
                const int dau = ch->at(0).toInt(), cuoi = ch->at(1).toInt();
                const QVariantList khoang{QVariant(dau), QVariant(cuoi)};
                const std::optional<QVariantList> t =
                    co_await call(e, QStringLiteral("Text"), QStringLiteral("GetText"), khoang);
                if (!self) co_return std::nullopt;
                if (t && !t->isEmpty()) chu = t->first().toString();
            }
        }
    }
    if (chu) co_return AccessibleSelection{*chu, suaDuoc, e};
    if (suaDuoc) co_return AccessibleSelection{QString(), suaDuoc, e};
    co_return std::nullopt;
}

QCoro::Task<bool> AtspiAccessibility::replaceSelection(AccessibleElement element, QString text) {
    QPointer<AtspiAccessibility> self(this);
    const QVariantList so{QVariant(0)};
    const std::optional<QVariantList> ch = co_await call(element, QStringLiteral("Text"), QStringLiteral("GetSelection"), so);
    if (!self || !ch || ch->size() < 2) co_return false;
    const int dau = std::min(ch->at(0).toInt(), ch->at(1).toInt());
    const int cuoi = std::max(ch->at(0).toInt(), ch->at(1).toInt());
    if (cuoi > dau) {
        const QVariantList khoang{QVariant(dau), QVariant(cuoi)};
        const std::optional<QVariantList> xoa =
            co_await call(element, QStringLiteral("EditableText"), QStringLiteral("DeleteText"), khoang);
        if (!self || !xoa || xoa->isEmpty() || !xoa->first().toBool()) co_return false;
    }
    // Offsets and lengths count characters (code points).
    const int dai = int(text.toUcs4().size());
    const QVariantList chenVao{QVariant(dau), QVariant(text), QVariant(dai)};
    const std::optional<QVariantList> chen =
        co_await call(element, QStringLiteral("EditableText"), QStringLiteral("InsertText"), chenVao);
    co_return self && chen && !chen->isEmpty() && chen->first().toBool();
}

// libsecret's headers use "signals" as an identifier, so they come before any Qt header.
#include <libsecret/secret.h>

#include "platform/linux/LibsecretStore.h"
#include "platform/Log.h"

#include <memory>

namespace {

// Built on the first call and shared by every search and store below, so an item is looked up by
// the same two attributes it was written with. Being static, it keeps the returned pointer valid
// for later calls.
const SecretSchema* schema() {
    static const SecretSchema s = [] {
        SecretSchema x{};
        x.name = "org.freedesktop.Secret.Generic";
        // Searches compare the attributes alone, so an item stored under another schema name is
        // found too.
        x.flags = SECRET_SCHEMA_DONT_MATCH_NAME;
        x.attributes[0].name = "service";
        x.attributes[0].type = SECRET_SCHEMA_ATTRIBUTE_STRING;
        x.attributes[1].name = "account";
        x.attributes[1].type = SECRET_SCHEMA_ATTRIBUTE_STRING;
        return x;
    }();
    return &s;
}

// One deleter serves four types by overload. unique_ptr skips it for a null pointer, so an empty
// Own needs no special case.
struct Unref {
    void operator()(GHashTable* p) const { g_hash_table_unref(p); }
    void operator()(SecretService* p) const { g_object_unref(p); }
    void operator()(SecretValue* p) const { secret_value_unref(p); }
    void operator()(GError* p) const { g_error_free(p); }
};
template <typename T> using Own = std::unique_ptr<T, Unref>;

// Frees the list and drops its reference on each item, on early returns as well; an empty list is
// fine. An item taken from the list is borrowed and must not be used after the ItemList is gone.
struct ItemList {
    GList* list = nullptr;
    ~ItemList() { g_list_free_full(list, g_object_unref); }
};

Own<GHashTable> attributes(const QByteArray& service, const QByteArray& account) {
    // The table releases keys and values with g_free, which is why even the literal keys are
    // duplicated before they go in.
    GHashTable* t = g_hash_table_new_full(g_str_hash, g_str_equal, g_free, g_free);
    g_hash_table_insert(t, g_strdup("service"), g_strdup(service.constData()));
    g_hash_table_insert(t, g_strdup("account"), g_strdup(account.constData()));
    return Own<GHashTable>(t);
}

// Nobody owns, or can be started for, the Secret Service name. Anything else (a time-out, a
// refusal) means a store is there but did not answer.
bool noService(const GError* e) {
    // Error codes are unique only within their domain, so the domain is compared first.
    return e->domain == G_DBUS_ERROR &&
           (e->code == G_DBUS_ERROR_SERVICE_UNKNOWN || e->code == G_DBUS_ERROR_NAME_HAS_NO_OWNER ||
            e->code == G_DBUS_ERROR_SPAWN_SERVICE_NOT_FOUND || e->code == G_DBUS_ERROR_SPAWN_EXEC_FAILED);
}

// The service proxy; none when there is no session bus at all.
Own<SecretService> open() {
    GError* err = nullptr;
    Own<SecretService> s(secret_service_get_sync(SECRET_SERVICE_NONE, nullptr, &err));
    if (err) {
        qCInfo(logPlatform) << "Secret Service: not reachable:" << err->message;
        g_error_free(err);
    }
    return s;
}

}  // namespace

SecretStore::Read LibsecretStore::read(const QString& service, const QString& account) {
    const Own<SecretService> s = open();
    if (!s) return {State::NoStore, {}};
    GError* err = nullptr;
    ItemList items;
    // The attribute table is a temporary that lives until the end of this full expression, long
    // enough because the call is synchronous.
    items.list =
        secret_service_search_sync(s.get(), schema(), attributes(service.toUtf8(), account.toUtf8()).get(),
                                   SecretSearchFlags(SECRET_SEARCH_UNLOCK | SECRET_SEARCH_LOAD_SECRETS), nullptr, &err);
    if (err) {
        // Takes ownership at once; the message and the noService() test still use the error before
        // it is freed on return.
        Own<GError> owned(err);
        qCInfo(logPlatform) << "Secret Service: search failed:" << err->message;
        return {noService(err) ? State::NoStore : State::Locked, {}};
    }
    if (!items.list) return {State::NotFound, {}};
    // When several items match, only the first is used.
    auto* item = static_cast<SecretItem*>(items.list->data);
    // The search asks for unlocking, but the user may dismiss the prompt, so the item can still
    // come back locked.
    if (secret_item_get_locked(item)) return {State::Locked, {}};
    Own<SecretValue> value(secret_item_get_secret(item));
    // The item exists but its secret was not delivered: reported as Locked, since NotFound would
    // claim nothing is stored.
    if (!value) return {State::Locked, {}};
    gsize length = 0;
    const gchar* bytes = secret_value_get(value.get(), &length);
    // Copies by explicit length, so zero bytes inside the secret survive and the result outlives
    // the SecretValue.
    return {State::Found, QByteArray(bytes, qsizetype(length))};
}

// Searches first and replaces the value of a match in place; a new item is created only when
// nothing matches. Returns false without a service, on a locked item or on any failed call.
bool LibsecretStore::write(const QString& service, const QString& account, const QString& label,
                           const QByteArray& value) {
    const Own<SecretService> s = open();
    if (!s) return false;
    const Own<GHashTable> attrs = attributes(service.toUtf8(), account.toUtf8());
    Own<SecretValue> secret(secret_value_new(value.constData(), value.size(), "text/plain"));
    GError* err = nullptr;
    ItemList items;
    // Unlocks but does not load secrets, because the old value is about to be overwritten.
    items.list = secret_service_search_sync(s.get(), schema(), attrs.get(), SECRET_SEARCH_UNLOCK, nullptr, &err);
    if (err) {
        qCWarning(logPlatform) << "Secret Service: search before storing failed:" << err->message;
        g_error_free(err);
        return false;
    }
    if (items.list) {
        // An existing item keeps its label; only its value changes.
        auto* item = static_cast<SecretItem*>(items.list->data);
        if (secret_item_get_locked(item)) {
            qCInfo(logPlatform) << "Secret Service: the item is locked";
            return false;
        }
        const gboolean ok = secret_item_set_secret_sync(item, secret.get(), nullptr, &err);
        if (err) {
            qCWarning(logPlatform) << "Secret Service: replacing the value failed:" << err->message;
            g_error_free(err);
        }
        return ok;
    }
    const QByteArray labelUtf8 = label.toUtf8();
    const gboolean ok = secret_service_store_sync(s.get(), schema(), attrs.get(), SECRET_COLLECTION_DEFAULT,
                                                  labelUtf8.constData(), secret.get(), nullptr, &err);
    if (err) {
        qCWarning(logPlatform) << "Secret Service: storing failed:" << err->message;
        g_error_free(err);
    }
    return ok;
}

#pragma once
// The desktop's Secret Service (GNOME Keyring, KWallet, KeePassXC...) through libsecret. Items are
// generic secrets found by their "service" and "account" attributes.
#include "platform/SecretStore.h"

class LibsecretStore : public SecretStore {
public:
    Read read(const QString& service, const QString& account) override;
    bool write(const QString& service, const QString& account, const QString& label, const QByteArray& value) override;
};

#pragma once
// Login item as an XDG autostart entry ($XDG_CONFIG_HOME/autostart/<file>), written atomically.
#include "platform/LoginItem.h"

#include <QString>

class XdgLoginItem : public LoginItem {
public:
    // `program`: the program to start (defaults to this executable); `folder`: the autostart
    // folder (defaults to the user's).
    explicit XdgLoginItem(QString program = {}, QString folder = {},
                          QString fileName = QStringLiteral("app.velmora.quorvel-mac.desktop"));

    bool setEnabled(bool on) override;
    // On while the entry starts this program and is not switched off.
    bool enabled() override;

    // The Exec value that starts `program` with no arguments, quoted and escaped for a
    // desktop entry; empty when the path cannot be written there (line breaks).
    static QString execFor(const QString& program);

private:
    QString path() const;

    QString program_;
    QString folder_;
    QString fileName_;
};

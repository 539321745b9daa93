#pragma once
// Login item as an XDG autostart entry ($XDG_CONFIG_HOME/autostart/<file>), written atomically.
#include "platform/LoginItem.h"

#include <QString>

class XdgLoginItem : public LoginItem {
public:
    // `chuongTrinh`: the program to start (defaults to this executable); `thuMuc`: the autostart
    // folder (defaults to the user's).
    explicit XdgLoginItem(QString chuongTrinh = {}, QString thuMuc = {},
                          QString tenTep = QStringLiteral("app.velmora.quorvel-mac.desktop"));

    bool setEnabled(bool on) override;
    // On while the entry starts this program and is not switched off.
    bool enabled() override;

    // The Exec value that starts `chuongTrinh` with no arguments, quoted and escaped for a
    // desktop entry; empty when the path cannot be written there (line breaks).
    static QString execCho(const QString& chuongTrinh);

private:
    QString tep() const;

    QString chuongTrinh_;
    QString thuMuc_;
    QString tenTep_;
};

#pragma once
// Addresses opened through the desktop's handlers, chosen as Qt chooses them on this system:
// xdg-open first. The handler is started here rather than by Qt, so that it gets the limits this
// process was started with; inside a Flatpak or Snap sandbox the desktop portal opens the address,
// as Qt does there.
#include "platform/UrlOpener.h"

#include <QString>
#include <QStringList>

class DesktopUrlOpener : public UrlOpener {
public:
    // `searchPath` is where the handlers are looked for (PATH-style, ':'-separated); empty uses
    // PATH.
    explicit DesktopUrlOpener(const QString& searchPath = {});

    void open(const QUrl& url) override;

    // The command that opens `url`: the handler's path and its leading arguments, the address
    // last; empty when no handler is installed.
    QStringList command(const QUrl& url) const;

private:
    QStringList paths_;
};

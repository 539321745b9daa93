#pragma once
// Addresses opened through the desktop's handlers (xdg-open and the portal, as Qt chooses).
#include "platform/UrlOpener.h"

class DesktopUrlOpener : public UrlOpener {
public:
    void open(const QUrl& url) override;
};

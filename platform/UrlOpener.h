#pragma once
// Opening an address with the desktop's default handler: the browser for web addresses.
#include <QString>
#include <QUrl>

class UrlOpener {
public:
    virtual ~UrlOpener() = default;

    // Hands the address over; whether anything took it is not reported.
    virtual void open(const QUrl& url) = 0;

    // Opens `text` when it is an address with a scheme; any other text is ignored.
    void openText(const QString& text) {
        const QUrl url(text, QUrl::StrictMode);
        if (text.isEmpty() || !url.isValid() || url.scheme().isEmpty()) return;
        open(url);
    }
};

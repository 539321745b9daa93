#pragma once
// Records the addresses handed over for opening; nothing is ever opened.
#include "platform/UrlOpener.h"

#include <QList>

namespace testsupport {

class FakeUrlOpener : public UrlOpener {
public:
    QList<QUrl> opened;
    void open(const QUrl& url) override { opened.append(url); }
};

}  // namespace testsupport

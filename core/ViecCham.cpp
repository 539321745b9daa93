/*
 * Makes one pool at first use; with six calls stuck, a seventh waits.
 */
#include "core/ViecCham.h"

#include <QThreadPool>

namespace ViecCham {

QThreadPool* ho() {
    static QThreadPool* const pool = [] {
        auto* p = new QThreadPool;
        p->setMaxThreadCount(6);
        return p;
    }();
    return pool;
}

}  // namespace ViecCham

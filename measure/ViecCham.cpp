/*
 * Creates one four-thread pool on first use and returns that same pool afterwards.
 */
#include "measure/ViecCham.h"

#include <QThreadPool>

namespace ViecCham {

QThreadPool* ho() {
    static QThreadPool* const pool = [] {
        auto* p = new QThreadPool;
        p->setMaxThreadCount(4);
        return p;
    }();
    return pool;
}

}  // namespace ViecCham

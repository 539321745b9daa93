/*
 * Makes one pool at first use, whose single thread takes tasks in turn.
 */
#include "core/ViecDo.h"

#include <QThreadPool>

namespace ViecDo {

QThreadPool* ho() {
    static QThreadPool* const pool = [] {
        auto* p = new QThreadPool;
        p->setMaxThreadCount(1);
        return p;
    }();
    return pool;
}

}  // namespace ViecDo

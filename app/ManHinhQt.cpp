#include "app/ManHinhQt.h"

#include <QGuiApplication>
#include <QScreen>

QList<ManHinh> ManHinhQt::danhSach() const {
    QList<ManHinh> ds;
    for (const QScreen* s : QGuiApplication::screens()) {
        const QString ten = s->model().isEmpty() ? s->name() : s->model();
        ds.append(ManHinh{s->name(), ten, s->geometry()});
    }
    return ds;
}

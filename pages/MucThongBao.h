#pragma once
// The account page's new notifications: the section title and one row per notification, all of
// them, in the service's order. A row asks for its own link, or the service's notifications
// page when it has none.
#include <QList>
#include <QWidget>

#include "service/ThongTin.h"

class DsThongBao;
class TieuDeNho;

class MucThongBao : public QWidget {
    Q_OBJECT
public:
    explicit MucThongBao(QWidget* parent = nullptr);

    // Keeps the rows when the list is the one already shown.
    void datDs(const QList<ThongTin::ThongBao>& ds);

    TieuDeNho* tieuDe() const { return tieuDe_; }
    DsThongBao* ds() const { return ds_; }

signals:
    void mo(const QString& duong);

private:
    TieuDeNho* tieuDe_;
    DsThongBao* ds_;
};

#pragma once
// The account page's new notifications: the section title and one row per notification, all of
// them, in the service's order. A row asks for its own link, or the service's notifications
// page when it has none.
#include <QList>
#include <QWidget>

#include "service/ThongTin.h"

class NutThongBao;
class QVBoxLayout;
class TieuDeNho;

class MucThongBao : public QWidget {
    Q_OBJECT
public:
    explicit MucThongBao(QWidget* parent = nullptr);

    // Updates the rows in place, reusing the ones already there.
    void datDs(const QList<ThongTin::ThongBao>& ds);

    TieuDeNho* tieuDe() const { return tieuDe_; }
    const QList<NutThongBao*>& dong() const { return dong_; }

    // A notification's time as "HH:mm · dd/MM" in the user's time zone; a text that is not an
    // internet time is shown as it came.
    static QString gioNgay(const QString& luc);

signals:
    void mo(const QString& duong);

private:
    QVBoxLayout* cot_;
    TieuDeNho* tieuDe_;
    QList<NutThongBao*> dong_;
};

#pragma once
// One notification of the account page: a settings row (bell, the text, its time, an arrow)
// that is a button as a whole; a click anywhere on it asks for the notification's page.
#include "ui/NutCoBan.h"

class TheCaiDat;

class NutThongBao : public NutCoBan {
    Q_OBJECT
public:
    explicit NutThongBao(QWidget* parent = nullptr);

    // The row's texts as the service sent them (time already formatted), and the path or
    // address it opens.
    void dat(const QString& noiDung, const QString& luc, const QString& duong);
    QString duong() const { return duong_; }
    TheCaiDat* the() const { return the_; }

signals:
    void mo(const QString& duong);

protected:
    void paintEvent(QPaintEvent*) override;

private:
    TheCaiDat* the_;
    QString duong_;
};

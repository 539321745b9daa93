#pragma once
// The sidebar's rows: one page row (symbol over a label) and the account box (avatar over the
// member's name or a call to sign in, with a dot while notifications are unread). Each is a
// button that selects its page and is marked while its page is shown.
#include "ui/NutCoBan.h"

#include <QImage>
#include <QWidget>

#include <functional>
#include <optional>

class QPainter;

// What both have: the kit's button (click and hover) with a chosen mark and the sidebar's
// rounded fill.
class NutRay : public NutCoBan {
    Q_OBJECT
public:
    bool chon() const { return chon_; }
    void datChon(bool chon);

protected:
    NutRay(QSize co, bool chon, std::function<void()> bam, QWidget* parent);
    // The rounded background: the chosen fill, else the hover fill, else nothing.
    void veNen(QPainter& p) const;

private:
    bool chon_;
};

class MucRay : public NutRay {
    Q_OBJECT
public:
    static constexpr int rong = 92, cao = 68;

    MucRay(QString icon, QString chu, bool chon, std::function<void()> bam, QWidget* parent = nullptr);

    const QString& chu() const { return chu_; }
    // The label's font size: 11, or smaller (down to 8.8) for a label wider than the row.
    static qreal coChu(const QString& chu);

protected:
    void paintEvent(QPaintEvent* e) override;

private:
    QString icon_;
    QString chu_;
};

class AnhDaiDien;

class OTaiKhoan : public NutRay {
    Q_OBJECT
public:
    static constexpr int rong = 92, cao = 80;
    static constexpr int coAnh = 40;

    explicit OTaiKhoan(std::function<void()> bam, QWidget* parent = nullptr);

    // `coToken`: a token is held; `ten`: the member's name once the account was read.
    void datTaiKhoan(bool coToken, const std::optional<QString>& ten, const QImage& anh);
    void datChuaDoc(int chuaDoc);
    // The label as decided: "Sign in", "Account" or the member's name.
    const QString& nhan() const { return nhan_; }
    // The name the avatar takes its letter from; empty before the account is read.
    const QString& tenAnh() const { return tenAnh_; }
    // Where the avatar and the unread dot lie, in the box's coordinates.
    QRectF khungAnh() const;
    QRectF khungCham() const;

protected:
    void paintEvent(QPaintEvent* e) override;

private:
    QString nhan_;
    // The label's one-line form, as drawn.
    QString nhanHien_;
    QString tenAnh_;
    AnhDaiDien* anh_ = nullptr;
    QWidget* cham_ = nullptr;
};

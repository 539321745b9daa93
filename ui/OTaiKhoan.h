#pragma once
// The sidebar's account box: avatar over the member's name or a call to sign in, with a dot
// while notifications are unread.
#include "ui/NutRay.h"

#include <QImage>
#include <QString>

#include <functional>
#include <optional>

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

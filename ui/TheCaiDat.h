#pragma once
// The settings row: a card padded by 16 holding, 14 apart and centred on the row's height,
// an optional symbol (17, in a box 26 wide), the title over its optional description (the
// texts wrap rather than run under the control), at least 8 of space, and a trailing control.
#include "ui/The.h"

#include <QColor>
#include <QString>

#include <optional>

class ChuVe;
class KyHieuVe;
class QHBoxLayout;

class TheCaiDat : public The {
    Q_OBJECT
public:
    TheCaiDat(const QString& tieuDe, const QString& moTa, const QString& icon = {}, std::optional<QColor> mauIcon = {},
              QWidget* phai = nullptr, QWidget* parent = nullptr);

    void setTieuDe(const QString& tieuDe);
    // An empty description shows no second line.
    void setMoTa(const QString& moTa);
    // No name shows no symbol and leaves no space for it.
    void setIcon(const QString& icon);
    // No colour gives the palette's secondary text colour.
    void setMauIcon(std::optional<QColor> mau);
    // The row takes the control (and its ownership); a new one replaces and deletes the old.
    void setPhai(QWidget* phai);
    QWidget* phai() const { return phai_; }

    ChuVe* tieuDe() const { return tieuDe_; }
    ChuVe* moTa() const { return moTa_; }
    KyHieuVe* icon() const { return icon_; }

private:
    QHBoxLayout* hang_;
    KyHieuVe* icon_;
    ChuVe* tieuDe_;
    ChuVe* moTa_;
    QWidget* phai_ = nullptr;
};

#pragma once
// The quick-translate page: the accessibility permission, the on/off switch, the target
// language, a box to try the gesture in and where the text goes. It reads and changes only
// the hub's quick-translate controller, and follows it in place.
#include <QString>
#include <QWidget>

#include "pages/BoiCanhTrang.h"

class ChuVe;
class CongDich;
class CongTac;
class HopChon;
class NutPhang;
class QPlainTextEdit;
class QVBoxLayout;
class TheCaiDat;

class TrangDich : public QWidget {
    Q_OBJECT
public:
    explicit TrangDich(BoiCanhTrang bc, QWidget* parent = nullptr);

    // "vi" or "en", by the language rule.
    static QString maGiaoDien();

    // The try-it text as the user left it.
    QString thu() const { return thu_; }

    TheCaiDat* theQuyen() const { return theQuyen_; }
    // Shown only while the permission is missing.
    NutPhang* nutXin() const { return nutXin_; }
    NutPhang* nutKiem() const { return nutKiem_; }
    CongTac* congTac() const { return congTac_; }
    TheCaiDat* theDich() const { return theDich_; }
    HopChon* hopChon() const { return hopChon_; }
    // The picker's stand-in in captures.
    NutPhang* nutDich() const { return nutDich_; }
    QPlainTextEdit* oThu() const { return oThu_; }
    // The try-it text's stand-in in captures.
    ChuVe* chuThu() const { return chuThu_; }

protected:
    bool event(QEvent* e) override;

private:
    // The cards, each built and added to the page's column.
    void taoTheQuyen(QVBoxLayout* goc);
    void taoTheBat(QVBoxLayout* goc);
    void taoTheDich(QVBoxLayout* goc);
    void taoTheThu(QVBoxLayout* goc);

    CongDich* dich() const;
    void capNhat();
    void capNhatQuyen();
    // Captures show the picker and the editor as still text.
    void apDungChup();

    BoiCanhTrang bc_;
    QString thu_;
    TheCaiDat* theQuyen_;
    NutPhang* nutXin_;
    NutPhang* nutKiem_;
    CongTac* congTac_;
    TheCaiDat* theDich_;
    HopChon* hopChon_;
    NutPhang* nutDich_;
    QPlainTextEdit* oThu_;
    ChuVe* chuThu_;
    QWidget* chupThu_;
};

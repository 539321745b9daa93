#include "pages/TrangDich.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QPlainTextEdit>
#include <QVBoxLayout>

#include "app/CongDich.h"
#include "app/Khay.h"
#include "core/Chu.h"
#include "core/NgonNgu.h"
#include "pages/BoKhongLe.h"
#include "pages/Nhan.h"
#include "pages/TieuDeTrang.h"
#include "ui/ChuVe.h"
#include "ui/CongTac.h"
#include "ui/GiaoDien.h"
#include "ui/HopChon.h"
#include "ui/NutPhang.h"
#include "ui/The.h"
#include "ui/TheCaiDat.h"
#include "ui/TieuDeNho.h"

namespace {

// Shared by the editor as its fixed height and by its still form as the least text height, so a
// capture doesn't cut the box down. With the still form's margins that makes at least 4 + 70 + 4 =
// 78.
constexpr int caoThu = 70;

// The try-it box: the card shows through, the text takes the palette's main colour.
class OThu : public QPlainTextEdit {
public:
    explicit OThu(const QString& chu) : QPlainTextEdit(chu) {
        setFrameShape(QFrame::NoFrame);
        setFont(GiaoDien::font(13.5));
        setFixedHeight(caoThu);
        // Without this the viewport would paint its own background over the card.
        viewport()->setAutoFillBackground(false);
        setBackgroundVisible(false);
    }

protected:
    // The theme is looked up at each paint, so a theme change needs no signal here: the next
    // repaint picks the colour up.
    void paintEvent(QPaintEvent* e) override {
        const QColor mau = GiaoDien::kinh(GiaoDien::cheDo(this)).chu;
        // The palette is written only when it differs. setPalette asks for another repaint, so
        // writing it on each paint would keep the box repainting without end.
        if (palette().color(QPalette::Text) != mau || palette().color(QPalette::Base) != Qt::transparent) {
            QPalette bang = palette();
            bang.setColor(QPalette::Text, mau);
            bang.setColor(QPalette::Base, Qt::transparent);
            bang.setColor(QPalette::Window, Qt::transparent);
            setPalette(bang);
        }
        QPlainTextEdit::paintEvent(e);
    }
};

}  // namespace

// Used both to filter the picker and to name the source side of the direction line, so the two
// agree on the interface language.
QString TrangDich::maGiaoDien() {
    return NgonNgu::laViet() ? QStringLiteral("vi") : QStringLiteral("en");
}

TrangDich::TrangDich(BoiCanhTrang bc, QWidget* parent) : QWidget(parent), bc_(std::move(bc)) {
    // Must be set before taoTheThu, which copies it into the editor and the still text.
    thu_ = NgonNgu::chon("Bôi đen câu này rồi bấm Control hai lần: Chúc anh em một ngày chơi game thật vui!",
                         "Select this sentence and tap Control twice: Have a great gaming day, everyone!");
    auto* goc = boKhongLe<QVBoxLayout>(this, 12);

    goc->addWidget(new TieuDeTrang(NgonNgu::chon("Dịch nhanh", "Quick translate")));

    taoTheQuyen(goc);
    taoTheBat(goc);
    taoTheDich(goc);

    goc->addWidget(new TieuDeNho(NgonNgu::chon("THỬ NGAY", "TRY IT")));
    taoTheThu(goc);

    goc->addWidget(new Nhan(NgonNgu::chon("Chữ gửi thẳng từ máy bạn tới Google Dịch, Brisnel không nhận và không lưu. "
                                          "Tự tắt khi đang chơi game.",
                                          "Text goes straight from your Mac to Google Translate; Brisnel never sees or "
                                          "stores it. Turns itself off while you're in a game."),
                            11, true));
    goc->addStretch(1);

    // The page subscribes before its first fill and before the permission check below, so a change
    // the check reports finds it listening. capNhat writes to widgets from several cards, so all
    // the cards have to exist by this point.
    if (CongDich* d = dich()) d->theoDoi(this, [this] { capNhat(); });
    capNhat();
    apDungChup();
    // The page is built each time it comes on screen: the permission may have been granted since.
    if (CongDich* d = dich()) d->kiemQuyen();
}

// The grant and re-check buttons stay for the page's life and show only while the
// permission is missing: a click's own answer may hide them, never delete them under it.
void TrangDich::taoTheQuyen(QVBoxLayout* goc) {
    // Both buttons share this plain column as their parent; capNhatQuyen hides the column to hide
    // them together.
    auto* cot = new QWidget;
    auto* bo = boKhongLe<QVBoxLayout>(cot, 6);
    nutXin_ = new NutPhang(NgonNgu::chon("Mở Accessibility", "Open Accessibility"), true);
    nutKiem_ = new NutPhang(NgonNgu::chon("Kiểm tra lại", "Check again"));
    bo->addWidget(nutXin_, 0, Qt::AlignHCenter);
    bo->addWidget(nutKiem_, 0, Qt::AlignHCenter);
    connect(nutXin_, &NutPhang::bam, this, [this] {
        if (CongDich* d = dich()) d->xinQuyen();
    });
    connect(nutKiem_, &NutPhang::bam, this, [this] {
        if (CongDich* d = dich()) d->kiemQuyen();
    });
    // Title, text and icon start empty because they depend on the permission; capNhatQuyen fills
    // them before the constructor ends.
    theQuyen_ = new TheCaiDat(QString(), QString(), QString(), {}, cot);
    goc->addWidget(theQuyen_);
}

// The on/off switch.
void TrangDich::taoTheBat(QVBoxLayout* goc) {
    congTac_ = new CongTac(dich() && dich()->bat());
    // With no controller a click would have nowhere to go, so the switch stays off and disabled.
    congTac_->setEnabled(dich() != nullptr);
    connect(congTac_, &CongTac::batDoi, this, [this](bool bat) {
        if (CongDich* d = dich()) d->datBat(bat);
        // Reads the state back after the request: if the controller kept its old value, the switch
        // is set to that value again.
        capNhat();
    });
    goc->addWidget(new TheCaiDat(
        NgonNgu::chon("Bôi đen + Control hai lần để dịch", "Select + double Control to translate"),
        NgonNgu::chon("Ở bất kỳ app nào: bôi đen đoạn chữ, bấm phím Control hai lần. Ô đang gõ thì thay bằng bản "
                      "dịch ngay tại chỗ (⌘Z để hoàn tác); chữ chỉ đọc thì hiện bong bóng bản dịch.",
                      "In any app: select text and tap the Control key twice. In a text box it's replaced with the "
                      "translation right there (⌘Z to undo); read-only text shows a translation bubble."),
        QStringLiteral("character.bubble"), GiaoDien::timNhat, congTac_));
}

// The picker, and the flat button that stands for it in captures; one of the two shows.
void TrangDich::taoTheDich(QVBoxLayout* goc) {
    auto* chon = new QWidget;
    auto* chonBo = boKhongLe<QHBoxLayout>(chon, 0);
    hopChon_ = new HopChon;
    hopChon_->setFixedWidth(170);
    // The interface's own language is left out, so a Vietnamese interface doesn't offer Vietnamese
    // as a target. The code goes in beside the visible name and is what maDuocChon hands back.
    for (const Chu::NgonNguDich& n : Chu::ngonNguDich())
        if (!Chu::cungTieng(n.ma, maGiaoDien())) hopChon_->addItem(NgonNgu::chon(n.vi, n.en), n.ma);
    hopChon_->setEnabled(dich() != nullptr);
    connect(hopChon_, &HopChon::maDuocChon, this, [this](const QString& ma) {
        if (CongDich* d = dich()) d->datDichSang(ma);
        capNhat();
    });
    // It has no click handler: it only draws the current choice, and capNhat gives it its text.
    nutDich_ = new NutPhang(QString());
    chonBo->addWidget(hopChon_);
    chonBo->addWidget(nutDich_);
    theDich_ = new TheCaiDat(NgonNgu::chon("Dịch sang", "Translate to"), QString(), QString(), {}, chon);
    goc->addWidget(theDich_);
}

// The editor, and the still text that stands for it in captures.
void TrangDich::taoTheThu(QVBoxLayout* goc) {
    auto* noiThu = new QWidget;
    auto* thuBo = boKhongLe<QVBoxLayout>(noiThu, 0);
    oThu_ = new OThu(thu_);
    // Keeps thu_ equal to the editor at each keystroke. The still text isn't touched here;
    // apDungChup copies thu_ into it when a capture needs it.
    connect(oThu_, &QPlainTextEdit::textChanged, this, [this] { thu_ = oThu_->toPlainText(); });
    // The still form: the text at least as high as the editor, with 4 around it.
    chuThu_ = new ChuVe(thu_, 13.5);
    chuThu_->setXuongDong(true);
    chuThu_->setCanh(Qt::AlignLeft | Qt::AlignTop);
    chuThu_->setMinimumHeight(caoThu);
    chupThu_ = new QWidget;
    auto* chupBo = new QVBoxLayout(chupThu_);
    chupBo->setContentsMargins(4, 4, 4, 4);
    chupBo->addWidget(chuThu_);
    thuBo->addWidget(oThu_);
    thuBo->addWidget(chupThu_);
    goc->addWidget(new The(noiThu, false, 12));
}

// Null when there is no hub or the hub has no controller, so callers test the result each time.
CongDich* TrangDich::dich() const {
    return bc_.khay ? bc_.khay->dich() : nullptr;
}

bool TrangDich::event(QEvent* e) {
    // Being polished, shown or given a new parent can change whether the page counts as captured,
    // so the choice is made again at these moments, before the base class handles the event.
    if (e->type() == QEvent::Polish || e->type() == QEvent::Show || e->type() == QEvent::ParentChange) apDungChup();
    return QWidget::event(e);
}

void TrangDich::apDungChup() {
    const bool chup = GiaoDien::chupAnh(this);
    // The still text may be behind what was typed, so it is refreshed before it is shown.
    if (chup) chuThu_->setChu(thu_);
    hopChon_->setVisible(!chup);
    nutDich_->setVisible(chup);
    oThu_->setVisible(!chup);
    chupThu_->setVisible(chup);
}

// Refills everything that depends on the controller and is the only route by which the page
// changes after it is built. It can run at any time and as often as needed.
void TrangDich::capNhat() {
    const CongDich* d = dich();
    capNhatQuyen();
    congTac_->setBat(d && d->bat());
    // The language actually in use is shown, which need not be the code last picked.
    const QString sang = d ? d->dichSangThuc() : QString();
    hopChon_->chonMa(sang);
    nutDich_->setChu(Chu::tenNgonNgu(sang) + QStringLiteral("  ▾"));
    theDich_->setMoTa(Chu::dichLuatChieu(Chu::tenNgonNgu(maGiaoDien()), Chu::tenNgonNgu(sang)));
}

void TrangDich::capNhatQuyen() {
    // A missing controller counts as a missing permission.
    const CongDich* d = dich();
    const bool coQuyen = d && d->coQuyen();
    // Hides the column that holds both buttons. Moving nutXin_ into another container would make
    // this line hide that container instead.
    nutXin_->parentWidget()->setVisible(!coQuyen);
    if (coQuyen) {
        theQuyen_->setTieuDe(NgonNgu::chon("Đã có quyền Trợ năng", "Accessibility granted"));
        theQuyen_->setMoTa(NgonNgu::chon("Dịch nhanh đọc được chữ bôi đen ở mọi app.",
                                         "Quick translate can read selected text in every app."));
        theQuyen_->setIcon(QStringLiteral("checkmark.shield"));
        theQuyen_->setMauIcon(GiaoDien::xanhOk);
        // One card serves both states, so each branch sets title, text, icon and colour. Leaving
        // one out would keep the other state's value on screen.
        return;
    }
    theQuyen_->setTieuDe(NgonNgu::chon("Cần quyền Trợ năng (Accessibility)", "Needs Accessibility permission"));
    theQuyen_->setMoTa(NgonNgu::chon(
        "Để đọc chữ bạn bôi đen và thay bản dịch ở app khác, macOS yêu cầu bật Quorvel trong System Settings → "
        "Privacy & Security → Accessibility. Bấm nút, hộp cài đặt mở sẵn đúng mục; gạt công tắc Quorvel lên rồi "
        "quay lại đây.",
        "To read your selected text and replace it in other apps, macOS requires Quorvel in System Settings → "
        "Privacy & Security → Accessibility. Press the button to open that page, switch Quorvel on, then come "
        "back."));
    theQuyen_->setIcon(QStringLiteral("exclamationmark.shield"));
    theQuyen_->setMauIcon(GiaoDien::cam);
}

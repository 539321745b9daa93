#pragma once
// The assistant panel's content: a header with Vessa's picture, title and subtitle, the
// conversation (plain text, wrapping, scrolled to the newest line whenever a line is added),
// and the input bar with the send button and the footer. Drawn over the glass background in
// the colour scheme in force; in a capture the input field is a static placeholder and
// nothing takes the keyboard focus.
#include "ui/GiaoDien.h"

#include <QImage>
#include <QPoint>
#include <QWidget>

#include <optional>

class ChuVe;
class QAbstractButton;
class QLineEdit;
class QScrollArea;
class QScrollBar;
class QVBoxLayout;
class VessaModel;

class VessaView : public QWidget {
    Q_OBJECT
public:
    explicit VessaView(VessaModel& m, QWidget* parent = nullptr);
    ~VessaView() override;

    QSize sizeHint() const override { return {520, 560}; }

    // The window's rounded corners: the background is cut to them (0: square).
    void datBoGoc(qreal bo);
    // Where nothing shows through the window, an opaque base lies under the glass.
    void datNenDac(bool dac);

    // For the window and the tests.
    QLineEdit* oNhap() const { return oNhap_; }
    QAbstractButton* nutGui() const { return nutGui_; }
    QScrollArea* cuon() const { return cuon_; }
    QWidget* thanhNhap() const { return thanhNhap_; }
    // The line views, oldest first.
    QList<QWidget*> dongViews() const;

    static constexpr qreal doMoNen = 0.88;

protected:
    bool eventFilter(QObject* o, QEvent* e) override;
    void paintEvent(QPaintEvent*) override;
    void showEvent(QShowEvent*) override;
    void mousePressEvent(QMouseEvent*) override;
    void mouseMoveEvent(QMouseEvent*) override;
    void mouseReleaseEvent(QMouseEvent*) override;

private:
    // The panel's three parts, top to bottom, each built and added to its column.
    void taoDau(QVBoxLayout* cot);
    void taoDanhSach(QVBoxLayout* cot);
    void taoDuoi(QVBoxLayout* cot);

    void capNhatChu();
    void capNhatDong();
    void gui();

    VessaModel& m_;
    QWidget* nen_;
    // The glass as last drawn, with the size and scheme it was drawn for.
    QImage kinh_;
    QSize kinhCo_;
    GiaoDien::CheDo kinhCheDo_ = GiaoDien::CheDo::sang;
    qreal boGoc_ = 0;
    bool nenDac_ = false;
    ChuVe* tieuDe_;
    ChuVe* phuDe_;
    QScrollArea* cuon_;
    // The list's scroll indicator, kept in step with the scroll area's own (hidden) bar.
    QScrollBar* chiBao_;
    QWidget* noiDung_;
    QVBoxLayout* boDong_;
    QList<QWidget*> dongViews_;
    QWidget* thanhNhap_;
    QLineEdit* oNhap_;
    QAbstractButton* nutGui_;
    ChuVe* chan_;
    bool cuonXuong_ = false;
    // A drag where the window system does not move the window itself.
    std::optional<QPoint> keo_;
};

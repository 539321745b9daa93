#pragma once
// The main window's top bar: the window buttons and the logo at the leading end; at the
// trailing end the event pill (while there is an event), the machine pill, a short rule and the
// gear button that leads to the general settings.
#include <QWidget>

#include <functional>
#include <optional>

class DauLogo;
class NutTron;
class VienPc;
class VienSuKien;

class ThanhTren : public QWidget {
    Q_OBJECT
public:
    static constexpr int cao = 78;
    // The room at the leading end for the close, minimise and zoom buttons.
    static constexpr int choNut = 78;
    static constexpr qreal coLogo = 48, coBanh = 34;

    // `nutCuaSo`: draw the window buttons (not in a capture).
    explicit ThanhTren(bool nutCuaSo, QWidget* parent = nullptr);

    struct SuKien {
        QString chu;
        bool nong = false;
        // The event's name in `chu`, cut first when the line does not fit (-1: to the end).
        qsizetype tenTu = 0;
        qsizetype tenDai = -1;
    };
    void datSuKien(const std::optional<SuKien>& suKien);
    void datMay(const QString& ten, const QString& chu2, bool dangDo);

    std::function<void()> bamSuKien, bamMay, bamBanh, bamDong, bamThuNho, bamPhongTo;

    DauLogo* dauLogo() const { return dauLogo_; }
    VienSuKien* vienSuKien() const { return suKien_; }
    VienPc* vienPc() const { return may_; }
    NutTron* banhRang() const { return banh_; }
    // The close, minimise and zoom buttons, in the bar's coordinates.
    QRectF khungNut(int i) const;

protected:
    void paintEvent(QPaintEvent* e) override;
    void mousePressEvent(QMouseEvent* e) override;
    void mouseReleaseEvent(QMouseEvent* e) override;
    void mouseMoveEvent(QMouseEvent* e) override;
    void leaveEvent(QEvent* e) override;
    void resizeEvent(QResizeEvent* e) override;

private:
    int nutTai(const QPointF& p) const;
    // When the two pills do not both fit, neither takes the other's room: each keeps at least
    // half of what there is (or all it needs, when that is less) and cuts its text; the event
    // pill never gives up its own words.
    void chiaCho();

    bool nutCuaSo_;
    DauLogo* dauLogo_ = nullptr;
    VienSuKien* suKien_ = nullptr;
    VienPc* may_ = nullptr;
    NutTron* banh_ = nullptr;
    QWidget* ke_ = nullptr;
    int hover_ = -1;
    int nhan_ = -1;
};

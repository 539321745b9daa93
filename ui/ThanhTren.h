#pragma once
// The main window's top bar: the window buttons and the logo at the leading end; at the
// trailing end the event pill (while there is an event), the machine pill, a short rule and the
// gear button that leads to the general settings.
#include <QPointer>
#include <QWidget>

#include <functional>
#include <optional>

class DauLogo;
class NutTron;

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
    };
    void datSuKien(const std::optional<SuKien>& suKien);
    void datMay(const QString& ten, const QString& chu2, bool dangDo);

    std::function<void()> bamSuKien, bamMay, bamBanh, bamDong, bamThuNho, bamPhongTo;

    // Where each piece lies, in the bar's coordinates (empty when not shown).
    QRectF khungLogo() const;
    QRectF khungSuKien() const;
    QRectF khungMay() const;
    QRectF khungBanh() const;
    QRectF khungNut(int i) const;
    DauLogo* dauLogo() const { return dauLogo_; }
    NutTron* banhRang() const { return banh_; }

protected:
    void paintEvent(QPaintEvent* e) override;
    void mousePressEvent(QMouseEvent* e) override;
    void mouseReleaseEvent(QMouseEvent* e) override;
    void mouseMoveEvent(QMouseEvent* e) override;
    void leaveEvent(QEvent* e) override;
    void resizeEvent(QResizeEvent* e) override;

private:
    qreal rongVien(const QString& chu1, const QString& chu2) const;
    int vungTai(const QPointF& p) const;

    bool nutCuaSo_;
    DauLogo* dauLogo_ = nullptr;
    NutTron* banh_ = nullptr;
    std::optional<SuKien> suKien_;
    QString tenMay_, chu2May_;
    bool dangDo_ = false;
    int hover_ = -1;
    int nhan_ = -1;
};

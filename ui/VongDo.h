#pragma once
// The ring meter: a temperature as a 270-degree arc (its gap at the bottom) filling with the
// brand gradient over 0 to 100 °C, the temperature as a whole number with "°C" inside the ring,
// the load under it, and a title and a one-line subtitle under the ring. A reading that is not
// finite counts as absent. A change of temperature slides the fill (0.6 s, ease-out).
#include <QWidget>

#include <optional>

class QVariantAnimation;

class VongDo : public QWidget {
    Q_OBJECT
public:
    VongDo(const QString& ten, const QString& tenPhu, std::optional<double> doC, std::optional<double> tai, qreal kich,
           QWidget* parent = nullptr);

    QString ten() const { return ten_; }
    QString tenPhu() const { return tenPhu_; }
    std::optional<double> doC() const { return doC_; }
    std::optional<double> tai() const { return tai_; }
    void setTen(const QString& ten);
    void setTenPhu(const QString& tenPhu);
    void setDoC(std::optional<double> doC);
    void setTai(std::optional<double> tai);

    // The fill, as a fraction of the whole circle (0.75 is the full track).
    static double phanDay(std::optional<double> doC);
    // The number inside the ring: "--" when absent.
    static QString chuSo(std::optional<double> doC);
    static QColor mauDonVi(std::optional<double> doC);
    // The load line in the language in force: a single space when absent.
    static QString dongTai(std::optional<double> tai);
    // A value that is not finite or does not round to a 64-bit integer counts as absent.
    static std::optional<double> hopLe(std::optional<double> x);
    // A valid value rounded to a whole number, halves away from zero.
    static std::optional<qint64> soTron(std::optional<double> x);

    // The fraction drawn now (moves during the fill's animation).
    double phanDangVe() const { return dangVe_; }
    // The ring's square and the stroke width, in the widget's coordinates; half the stroke lies
    // outside the square, so the widget leaves that much room around it.
    QRectF khungVong() const;
    qreal netVe() const { return kich_ * 0.093; }

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent*) override;

private:
    qreal rongChu() const;

    QString ten_, tenPhu_;
    std::optional<double> doC_, tai_;
    qreal kich_;
    double dangVe_;
    QVariantAnimation* hoatHinh_;
};

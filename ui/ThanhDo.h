#pragma once
// The bar meter: a label and the amount in use ("--", "5.3 GB" or "5.3 / 16 GB") over an
// 8-high track, filled with the horizontal brand gradient to dung / tong of its width (at
// least 8, at most all) when both are known and the total is above 0. A value that is not
// finite counts as absent.
#include <QWidget>

#include <optional>

class ThanhDo : public QWidget {
    Q_OBJECT
public:
    ThanhDo(const QString& ten, std::optional<double> dung, std::optional<double> tong, QWidget* parent = nullptr);

    QString ten() const { return ten_; }
    std::optional<double> dung() const { return dung_; }
    std::optional<double> tong() const { return tong_; }
    void setTen(const QString& ten);
    void setGiaTri(std::optional<double> dung, std::optional<double> tong);

    static QString chuGiaTri(std::optional<double> dung, std::optional<double> tong);
    // The fill's width in a track `rong` wide; nullopt when there is no fill.
    static std::optional<qreal> rongDay(std::optional<double> dung, std::optional<double> tong, qreal rong);
    // The track, in the widget's coordinates.
    QRectF khungRanh() const;

    QSize sizeHint() const override;

    static constexpr qreal caoRanh = 8;

protected:
    void paintEvent(QPaintEvent*) override;

private:
    qreal caoHang() const;

    QString ten_;
    std::optional<double> dung_, tong_;
};

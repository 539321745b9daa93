#pragma once
// The maker's logo: a gradient seen through the shape of the small logo image, `cao` high and
// cao × 132 / 168 wide, the image fitted inside keeping its own proportions. Without the image
// the view is empty and takes no space.
#include <QLinearGradient>
#include <QWidget>

class LogoBrisnel : public QWidget {
    Q_OBJECT
public:
    // `gradient` in unit coordinates of the logo's frame (as GiaoDien's gradients are).
    LogoBrisnel(qreal cao, const QLinearGradient& gradient, QWidget* parent = nullptr);

    void setGradient(const QLinearGradient& gradient);
    QSize sizeHint() const override;
    QSizeF kich() const;

    // Draws the logo in `khung` (used by views that lay it out themselves); `logo` is the
    // shape, the small logo image unless another is given.
    static void ve(QPainter& p, const QRectF& khung, const QLinearGradient& gradient, const QImage& logo);
    static void ve(QPainter& p, const QRectF& khung, const QLinearGradient& gradient);

protected:
    void paintEvent(QPaintEvent*) override;

private:
    qreal cao_;
    QLinearGradient gradient_;
};

#pragma once
// Drawing helpers for the board's tests: a paint device that records the texts drawn on it,
// and offscreen renders at a given scale.
#include "dashboard/BangPhuView.h"

#include <QColor>
#include <QFont>
#include <QImage>
#include <QPaintDevice>
#include <QPaintEngine>
#include <QPointF>
#include <QString>

#include <optional>
#include <vector>

namespace bangthu {

struct ChuDaVe {
    QString text;
    double co;  // in canvas points
    bool dam;
    QColor mau;
    QPointF goc;  // baseline start, in canvas points
};

// Keeps every text with its size, weight, colour and position; draws nothing.
class MayGhi : public QPaintDevice {
public:
    MayGhi(int rong, int cao);
    ~MayGhi() override;
    QPaintEngine* paintEngine() const override;
    std::vector<ChuDaVe> chu;
    // The first text equal to `text`, if any.
    std::optional<ChuDaVe> tim(const QString& text) const;
    QStringList tatCa() const;

protected:
    int metric(PaintDeviceMetric m) const override;

private:
    class Engine;
    int rong_, cao_;
    Engine* engine_;
};

// The board for a style code and snapshot at `rong` × `cao` points, recorded.
std::vector<ChuDaVe> ghi(const QString& ma, const DuLieuBang& du, double rong, double cao,
                         std::optional<qint64> gioChay = std::nullopt);
// The board rendered into an image at `tiLe` device pixels per point.
QImage anh(const QString& ma, const DuLieuBang& du, double rong, double cao, double tiLe = 2,
           std::optional<qint64> gioChay = std::nullopt);
// The colour of the image at a point of the canvas (not a device pixel).
QColor mauTai(const QImage& img, QPointF diem);

}  // namespace bangthu

/*
 * Records the texts a board paints, and renders the same board into an image for checks on pixels.
 * Both ways build the view through tao and call its ve: ghi paints on a MayGhi, whose engine drops
 * shapes and images and appends texts to chu, while anh paints on a real image. The engine holds
 * the current pen and transform between calls, so a recorded text gets the colour and position in
 * force when it was drawn.
 */
#include "BangVe.h"

#include <QPainter>
#include <QTextItem>

namespace bangthu {

class MayGhi::Engine : public QPaintEngine {
public:
    // With all features declared, the painter leaves transforms to the engine instead of applying
    // them first, which is why text positions are mapped through bien_.
    explicit Engine(MayGhi* may) : QPaintEngine(AllFeatures), may_(may) {}
    bool begin(QPaintDevice*) override { return true; }
    bool end() override { return true; }
    // Only the parts flagged as dirty are read; the others keep the value from an earlier call.
    void updateState(const QPaintEngineState& s) override {
        if (s.state() & DirtyPen) but_ = s.pen();
        if (s.state() & DirtyTransform) bien_ = s.transform();
    }
    void drawPixmap(const QRectF&, const QPixmap&, const QRectF&) override {}
    void drawImage(const QRectF&, const QImage&, const QRectF&, Qt::ImageConversionFlags) override {}
    void drawPath(const QPainterPath&) override {}
    void drawPolygon(const QPointF*, int, PolygonDrawMode) override {}
    void drawLines(const QLineF*, int) override {}
    void drawRects(const QRectF*, int) override {}
    void drawEllipse(const QRectF&) override {}
    void drawTextItem(const QPointF& p, const QTextItem& t) override {
        const QFont f = t.font();
        // A font set in pixels reports a point size of -1. Point sizes are converted at the 96 dpi
        // this device reports, so 72 points become 96.
        const double co = f.pointSizeF() > 0 ? f.pointSizeF() * 96.0 / 72.0 : f.pixelSize();
        const QPointF goc = bien_.map(p);
        // A line mixing scripts comes in pieces, one per font; they are joined back into the line.
        if (!may_->chu.empty()) {
            ChuDaVe& truoc = may_->chu.back();
            // A piece continues the last line if it has the same baseline and colour and starts
            // where that line ended. rong_ is the width joined so far, so a third piece is
            // compared with the end of the second.
            if (qAbs(truoc.goc.y() - goc.y()) < 0.05 && truoc.mau == but_.color() &&
                qAbs(truoc.goc.x() + rong_ - goc.x()) < 0.05) {
                truoc.text += t.text();
                rong_ += t.width();
                return;
            }
        }
        may_->chu.push_back({t.text(), co, f.weight() >= QFont::Bold, but_.color(), goc});
        rong_ = t.width();
    }
    Type type() const override { return User; }

private:
    MayGhi* may_;
    QPen but_;
    QTransform bien_;
    double rong_ = 0;
};

// The device owns its engine, and the engine points back to the device to reach chu.
MayGhi::MayGhi(int rong, int cao) : rong_(rong), cao_(cao), engine_(new Engine(this)) {}
MayGhi::~MayGhi() {
    delete engine_;
}
QPaintEngine* MayGhi::paintEngine() const {
    return engine_;
}

int MayGhi::metric(PaintDeviceMetric m) const {
    switch (m) {
    case PdmWidth: return rong_;
    case PdmHeight: return cao_;
    case PdmDpiX:
    case PdmDpiY:
    case PdmPhysicalDpiX:
    case PdmPhysicalDpiY: return 96;
    case PdmDevicePixelRatio: return 1;
    case PdmDevicePixelRatioScaled: return static_cast<int>(devicePixelRatioFScale());
    case PdmDepth: return 32;
    case PdmNumColors: return 0;
    // Millimetres at 96 dpi are pixels × 25.4 / 96, kept in integers: 1920 gives 508.
    case PdmWidthMM: return rong_ * 254 / 960;
    case PdmHeightMM: return cao_ * 254 / 960;
    }
    return 0;
}

std::optional<ChuDaVe> MayGhi::tim(const QString& text) const {
    for (const ChuDaVe& c : chu)
        if (c.text == text) return c;
    return std::nullopt;
}

QStringList MayGhi::tatCa() const {
    QStringList ds;
    for (const ChuDaVe& c : chu) ds.append(c.text);
    return ds;
}

namespace {
BangPhuView tao(const QString& ma, const DuLieuBang& du, std::optional<qint64> gioChay) {
    BangPhuView v(KieuBang::theoMa(ma), du);
    // The number is captured by value, because the view calls this function later, after the
    // parameter is gone.
    if (gioChay) v.datGioChay([g = *gioChay] { return g; });
    return v;
}
}  // namespace

std::vector<ChuDaVe> ghi(const QString& ma, const DuLieuBang& du, double rong, double cao,
                         std::optional<qint64> gioChay) {
    // The device is rounded up to whole pixels, but the view gets the exact size, so 49.9 still
    // counts as under 50.
    MayGhi may(qCeil(rong), qCeil(cao));
    BangPhuView v = tao(ma, du, gioChay);
    QPainter p(&may);
    v.ve(p, QSizeF(rong, cao));
    p.end();
    return may.chu;
}

QImage anh(const QString& ma, const DuLieuBang& du, double rong, double cao, double tiLe,
           std::optional<qint64> gioChay) {
    QImage img(QSize(qCeil(rong * tiLe), qCeil(cao * tiLe)), QImage::Format_ARGB32_Premultiplied);
    img.setDevicePixelRatio(tiLe);
    // A loud background, so that pixels the board leaves unpainted stand out.
    img.fill(Qt::magenta);
    BangPhuView v = tao(ma, du, gioChay);
    QPainter p(&img);
    v.ve(p, QSizeF(rong, cao));
    p.end();
    return img;
}

QColor mauTai(const QImage& img, QPointF diem) {
    // Canvas points are scaled to device pixels: at a ratio of 2, (10.5, 4) reads pixel (21, 8).
    const double t = img.devicePixelRatio();
    return img.pixelColor(static_cast<int>(diem.x() * t), static_cast<int>(diem.y() * t));
}

}  // namespace bangthu

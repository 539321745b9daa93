#pragma once
// The one place that answers "which colour scheme now": a capture's forced scheme first, then
// the appearance setting ("sang" light, "toi" dark, anything else automatic), then the
// desktop's preference, and without one the application palette's window colour. Windows are
// attached to it; their views read it while painting and are redrawn when it changes.
#include "ui/GiaoDien.h"

#include <QList>
#include <QObject>
#include <QPointer>
#include <QWidget>

#include <optional>

class ColorScheme;

class CheDoMau : public QObject {
    Q_OBJECT
public:
    // `desktop` may be null (no desktop preference); it must outlive this object.
    explicit CheDoMau(ColorScheme* desktop, QObject* parent = nullptr);
    ~CheDoMau() override;

    GiaoDien::CheDo hienTai() const { return hienTai_; }

    // The appearance setting: "sang", "toi" or anything else for automatic.
    void datCaiDat(const QString& giaoDien);
    // A capture's forced scheme; nullopt lifts it.
    void datEp(std::optional<GiaoDien::CheDo> ep);

    // Views inside `goc` use this service and are redrawn when the scheme changes.
    void ganVao(QWidget* goc);

    // The scheme the application palette suggests (dark when its window colour is dark).
    static GiaoDien::CheDo theoMauUngDung();

    // The property of an attached window that points back to this service.
    static constexpr const char* thuocTinh = "quorvelCheDoMau";

signals:
    void cheDoDoi(GiaoDien::CheDo moi);

protected:
    bool eventFilter(QObject* o, QEvent* e) override;

private:
    void tinhLai();

    QPointer<ColorScheme> desktop_;
    QString caiDat_;
    std::optional<GiaoDien::CheDo> ep_;
    GiaoDien::CheDo hienTai_ = GiaoDien::CheDo::sang;
    QList<QPointer<QWidget>> goc_;
};

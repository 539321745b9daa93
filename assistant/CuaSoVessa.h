#pragma once
// The assistant panel: a frameless tool window of 520 × 560 with the glass background and
// rounded corners, its own close button, moved by dragging its background, floating above
// ordinary windows. Each showing places it on the screen under the pointer and gives its field
// the keyboard focus; Esc, the close button and the window manager only hide it, so the
// conversation stays, while the application's quit closes it like every other window.
#include "app/CongVessa.h"

#include <QColor>
#include <QJsonObject>
#include <QList>
#include <QRect>
#include <QWidget>

#include <functional>
#include <memory>
#include <optional>

class CheDoMau;
class QAbstractButton;
class QWindow;
class TaiKhoan;
class VessaModel;
class VessaView;

class CuaSoVessa : public QWidget, public CongVessa {
    Q_OBJECT
public:
    static constexpr int rong = 520, cao = 560;
    static constexpr qreal boGoc = 14;

    struct TuyChon {
        // Whether a compositor draws the desktop now: then the corners and the glass let it
        // through, else the corners are cut from the window. Asked at every showing (a
        // compositor can start or stop while the program runs); none: never.
        std::function<bool()> coCompositor;
        // The scheme service the panel is drawn by; none: the application palette decides.
        CheDoMau* cheDoMau = nullptr;
        // Keeps the native window above the others on every virtual desktop; called before each
        // showing.
        std::function<void(QWindow*)> giuTren;
        // Has the window system fill the native window with this colour wherever it is shown
        // before the panel has drawn there; called before each showing of the solid ground.
        std::function<void(QWindow*, QColor)> toNen;
        // The pointer in screen coordinates; none: the real one.
        std::function<QPoint()> chuot;
    };

    CuaSoVessa(std::unique_ptr<VessaModel> model, TuyChon tuyChon);
    ~CuaSoVessa() override;

    VessaModel& model() const { return *model_; }
    VessaView* view() const { return view_; }
    QAbstractButton* nutDong() const { return nutDong_; }

    bool dangHien() const override { return isVisible(); }
    void mo() override;
    // Hidden, never closed: closing destroys the native window, so each showing would map a new
    // one, without the hints set on the first and with nothing drawn in it yet.
    void dong() override { hide(); }

    // A screen as placement sees it: its whole frame and the part windows may use.
    struct Vung {
        QRect khung;
        QRect nhin;
    };
    // The top-left corner for a panel of `kich` with the pointer at `chuot`: centred across the
    // usable area of the screen under the pointer (the main screen when none is), its top edge
    // max(1/8 of that area's height, 40) below the area's top. None without any screen.
    static std::optional<QPoint> noiDat(QPoint chuot, const QList<Vung>& manHinh, std::optional<Vung> chinh,
                                        QSize kich);

    // The hub's factory: a panel around a new conversation.
    static std::function<std::unique_ptr<CongVessa>(TaiKhoan&, std::function<std::optional<QJsonObject>()>,
                                                    std::function<void()>)>
    nhaMay(TuyChon tuyChon);

protected:
    bool eventFilter(QObject* o, QEvent* e) override;
    void closeEvent(QCloseEvent* e) override;
    void keyPressEvent(QKeyEvent* e) override;
    void resizeEvent(QResizeEvent* e) override;

private:
    // Glass over the desktop, or a solid ground with the corners cut from the window.
    void datTrongSuot(bool trong);
    void catGoc();

    std::unique_ptr<VessaModel> model_;
    VessaView* view_;
    QAbstractButton* nutDong_;
    TuyChon tc_;
    // Glass (true) or solid, as the native window was last made; none before the first showing.
    std::optional<bool> kieu_;
    // Set while the application's quit closes the windows: a refusal would cancel the quit.
    bool thoat_ = false;
};

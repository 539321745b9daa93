#pragma once
// The program's one main window: frameless, with its own close, minimise and zoom buttons in
// the room the top bar leaves at its leading end; moved by dragging any background and resized
// from its edges. Closing only hides it. Its geometry is kept under "CuaSoChinh", written once
// the window has been still for a moment, when it hides and when it goes.
#include <QPointer>
#include <QSettings>
#include <QTimer>
#include <QWidget>

#include <functional>
#include <memory>

class CuaSoChinhView;
class DieuHuong;
class Khay;

class CuaSoChinh : public QWidget {
    Q_OBJECT
public:
    static constexpr int rongDau = 1080, caoDau = 640;
    static constexpr int rongNhoNhat = 900, caoNhoNhat = 540;
    static constexpr const char* tenLuu = "CuaSoChinh";
    // Within this many points of an edge a press resizes the window.
    static constexpr int canh = 6;

    struct TuyChon {
        // A compositor runs: the background lets the desktop show through a little.
        bool trongSuot = false;
        // The settings file that keeps the geometry; empty: the program's own.
        QString fileLuu;
        // How long the window stays still before its geometry is written.
        int choLuuMs = 500;
    };

    CuaSoChinh(Khay& khay, DieuHuong& dh, TuyChon tuyChon);
    ~CuaSoChinh() override;

    CuaSoChinhView* view() const { return view_; }
    // The program's own settings store.
    static QString fileLuuMacDinh();

    // Which edges lie within `canh` of `p` (window coordinates).
    Qt::Edges canhTai(const QPoint& p) const;

protected:
    bool eventFilter(QObject* o, QEvent* e) override;
    void moveEvent(QMoveEvent* e) override;
    void resizeEvent(QResizeEvent* e) override;
    void hideEvent(QHideEvent* e) override;

private:
    // Writes the geometry to the settings file now.
    void luu();

    CuaSoChinhView* view_ = nullptr;
    std::unique_ptr<QSettings> luu_;
    bool daDat_ = false;
    // A drag moves the window many times a second; the write waits for it to stop.
    QTimer choLuu_;
};

#pragma once
// The result bubble: a small panel near the pointer, above every window, that never takes the
// focus; it shows the translating notice, short messages and the translation, and hides itself.
#include <QObject>
#include <QPoint>
#include <QRect>
#include <QString>
#include <QTimer>
#include <QWidget>

#include <memory>

class ChuVe;
class Pasteboard;

class BongModel : public QObject {
    Q_OBJECT
    Q_PROPERTY(QString tieuDe READ tieuDe NOTIFY doi)
    Q_PROPERTY(QString noiDung READ noiDung NOTIFY doi)
    Q_PROPERTY(QString chuDuoi READ chuDuoi NOTIFY doi)
    Q_PROPERTY(bool coBanDich READ coBanDich NOTIFY doi)
public:
    using QObject::QObject;
    const QString& tieuDe() const { return tieuDe_; }
    const QString& noiDung() const { return noiDung_; }
    const QString& chuDuoi() const { return chuDuoi_; }
    bool coBanDich() const { return coBanDich_; }
    void dat(const QString& tieuDe, const QString& noiDung, const QString& chuDuoi, bool coBanDich);
    void datChuDuoi(const QString& chuDuoi);

signals:
    void doi();

private:
    QString tieuDe_;
    QString noiDung_;
    QString chuDuoi_;
    bool coBanDich_ = false;
};

class BongView : public QWidget {
    Q_OBJECT
public:
    static constexpr int rong = 380;
    static constexpr int le = 14;

    BongView(BongModel& m, std::function<void()> bam, QWidget* parent = nullptr);
    // The height the content needs at the bubble's width.
    int caoVua() const;

    // The three texts: each is laid out once per text; the body is selectable.
    ChuVe* tieuDe() const { return tieuDe_; }
    ChuVe* noiDung() const { return noiDung_; }
    ChuVe* chuDuoi() const { return chuDuoi_; }

protected:
    void paintEvent(QPaintEvent*) override;
    void mouseReleaseEvent(QMouseEvent* e) override;

private:
    void capNhat();

    BongModel& m_;
    std::function<void()> bam_;
    ChuVe* tieuDe_;
    ChuVe* noiDung_;
    ChuVe* chuDuoi_;
};

class BongDich : public QObject {
    Q_OBJECT
public:
    explicit BongDich(std::shared_ptr<Pasteboard> banTam, QObject* parent = nullptr);
    ~BongDich() override;

    // A status message under the title "Quick translate"; held 10 s instead of 2.5 s.
    void hienThongBao(const QString& s, bool giuLau = false);
    // A translation, which a click copies.
    void hienBanDich(const QString& tieuDe, const QString& noiDung, const QString& chuDuoi);

    BongModel& model() { return model_; }
    BongView& cuaSo() { return *cuaSo_; }
    bool dangHien() const;

    // The time a translation of `n` characters stays, in seconds.
    static double thoiGianBanDich(qsizetype n);
    // Where the bubble goes for the pointer `p` in the visible area of its screen (y grows
    // downwards): below the pointer, or above it near the area's bottom; 8 points inside the sides.
    static QRect viTri(QPoint p, QRect vung, int cao);
    // The visible area of the screen under `p`.
    static QRect vungDuoiTro(QPoint p);

    void bam();
    // The hide time is up: hides, or waits 2 s more once while the pointer rests on the bubble.
    void het();
    // The pending hide, in milliseconds; -1 when none is pending.
    int hanMs() const { return anHen_.isActive() ? anHen_.interval() : -1; }

signals:
    // Every show and click.
    void daHien();

private:
    void mo(double giay);

    std::shared_ptr<Pasteboard> banTam_;
    BongModel model_;
    std::unique_ptr<BongView> cuaSo_;
    QTimer anHen_;
    bool daGiaHan_ = false;
};

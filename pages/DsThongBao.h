#pragma once
// The account page's notification rows, all of them, 12 apart: each a settings row (bell, the
// text over its time, an arrow) that is a button as a whole. One widget draws every row with
// one stamp row, so thousands of notifications cost no thousands of widgets: a row is measured
// when it first comes into view (until then its height is estimated from its length) and only
// the part of a row in view is drawn. A row with a very long text keeps a stamp of its own
// while it is among the last few drawn, so its text is laid out once, not on every drawing.
#include <QList>
#include <QWidget>

#include <memory>
#include <optional>
#include <vector>

class TheCaiDat;

class DsThongBao : public QWidget {
    Q_OBJECT
public:
    struct Dong {
        QString noiDung;
        // The time as the service sent it.
        QString luc;
        QString duong;
        bool operator==(const Dong&) const = default;
    };

    explicit DsThongBao(QWidget* parent = nullptr);
    ~DsThongBao() override;

    void datDs(QList<Dong> ds);
    const QList<Dong>& ds() const { return ds_; }
    // Row i's time as shown, formatted when first asked for.
    const QString& gio(qsizetype i) const;
    // A notification's time as "HH:mm · dd/MM" in the user's time zone; a text that is not an
    // internet time is shown as it came.
    static QString gioNgay(const QString& luc);
    // A row's frame at the present width; rows not yet in view have their estimated height.
    QRect khungDong(qsizetype i) const;
    // The row under a point, or -1.
    qsizetype dongTai(const QPoint& p) const;

    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int w) const override;
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

signals:
    void mo(const QString& duong);

protected:
    void paintEvent(QPaintEvent* e) override;
    void mousePressEvent(QMouseEvent* e) override;
    void mouseReleaseEvent(QMouseEvent* e) override;
    void resizeEvent(QResizeEvent* e) override;

private:
    struct Do {
        int rong = -1;
        int cao = 0;
        std::optional<QString> gio;
        // Line breaks in the text and in the time, counted once.
        int ngat = -1;
    };
    // A settings row in a window shown nowhere: its layouts work as on screen, it takes the
    // size it is given at once, and it is drawn only on request.
    struct Tem {
        std::unique_ptr<QWidget> noi;
        TheCaiDat* the = nullptr;
        qsizetype dong = -1;
    };
    static Tem taoTem();
    int caoUocLuong(qsizetype i, int rong) const;
    int caoDong(qsizetype i, int rong) const;
    // The stamp for row i with the row's texts, laid out at `rong`.
    TheCaiDat* temCho(qsizetype i, int rong) const;
    void tinhLaiViTri() const;

    QList<Dong> ds_;
    mutable QList<Do> do_;
    // Each row's top at the width the positions were computed for.
    mutable QList<int> tren_;
    mutable int trenRong_ = -1;
    // The stamp: one settings row, never shown, drawn at each row in view.
    mutable Tem tem_;
    // The stamp's smallest size with no texts.
    QSize coRong_;
    // Stamps of rows with very long texts, the most recently drawn last.
    mutable std::vector<Tem> temRieng_;
    // The stamp's height with one line of text and one of time, and a line's height in each
    // text, by width.
    mutable int caoMotDongRong_ = -1, caoMotDong_ = 0;
    mutable qreal rongTbTieuDe_ = 1, rongTbMoTa_ = 1;
    mutable int dongTieuDe_ = 0, dongMoTa_ = 0;
    qsizetype nhan_ = -1;
};

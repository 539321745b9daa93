#pragma once
// A text drawn in the kit's font and a colour of the glass palette in force: one line cut
// with an ellipsis, or wrapped onto as many lines as the width allows (a line break in the
// text starts a new line). Always plain text. A wrapped text is laid out once per text and
// width and only its visible lines are drawn, so a text of megabytes costs its first layout
// and nothing on later ticks; a one-line text shapes only what one line can show.
// A wrapped text can be made selectable: drag, double-click a word, Ctrl+A, and copy with
// Ctrl+C, the context menu or (on X11) the primary selection; a plain click is left to the
// parent, so a clickable parent keeps its click.
#include "ui/GiaoDien.h"

#include <QHash>
#include <QTextLayout>
#include <QWidget>

#include <functional>
#include <memory>
#include <optional>

class ChuVe : public QWidget {
    Q_OBJECT
public:
    ChuVe(const QString& chu, qreal co, int trongLuong = QFont::Normal,
          QColor GiaoDien::Kinh::*mau = &GiaoDien::Kinh::chu, QWidget* parent = nullptr);
    ~ChuVe() override;

    QString chu() const { return chu_; }
    void setChu(const QString& chu);
    // The palette colour; a fixed colour set with setMauRieng takes its place.
    void setMau(QColor GiaoDien::Kinh::*mau);
    void setMauRieng(std::optional<QColor> mau);
    void setDoMo(qreal doMo);
    void setTracking(qreal tracking);
    // Wrapped onto further lines (height follows width) instead of one line with an ellipsis.
    void setXuongDong(bool xuongDong);
    bool xuongDong() const { return xuongDong_; }
    // A wrapped text shows at most this many lines (0: all), the last ending with an ellipsis
    // when the text goes on.
    void setDongToiDa(int n);
    void setCanh(Qt::Alignment canh);
    // Selectable by mouse and keyboard (wrapped texts only).
    void setChonDuoc(bool chonDuoc);
    bool chonDuoc() const { return chonDuoc_; }
    // Where a copy goes; by default the clipboard.
    void setChep(std::function<void(const QString&)> chep);
    // The selected text, as given (line breaks kept); empty when nothing is selected.
    QString chuDaChon() const;
    void chonTatCa();

    // Draws `chu` in `khung` with `font`, cut with an ellipsis where it is wider than `rong`.
    static void veCat(QPainter& p, const QRectF& khung, int co, const QString& chu, const QFont& font, qreal rong);

    QFont fontChu() const { return font_; }
    QColor mauHienTai() const;
    // What the view draws: the one-line form of the text, or the text with its line breaks.
    const QString& chuHien() const { return hien_; }

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;
    bool hasHeightForWidth() const override { return xuongDong_; }
    int heightForWidth(int w) const override;

protected:
    void paintEvent(QPaintEvent*) override;
    void mousePressEvent(QMouseEvent* e) override;
    void mouseMoveEvent(QMouseEvent* e) override;
    void mouseReleaseEvent(QMouseEvent* e) override;
    void mouseDoubleClickEvent(QMouseEvent* e) override;
    void keyPressEvent(QKeyEvent* e) override;
    void contextMenuEvent(QContextMenuEvent* e) override;
    void focusOutEvent(QFocusEvent* e) override;

private:
    qreal caoDong() const;
    qreal rongTuNhien() const;
    // The text laid out at `rong`, kept until the text, the font or the width changes.
    QTextLayout& bo(int rong) const;
    qreal caoBo(const QTextLayout& bo) const;
    // The last line a line limit shows of a longer text, drawn with an ellipsis at its end.
    void veDongCat(QPainter& p, const QTextLine& dong, const QList<QTextLayout::FormatRange>& chon) const;
    int viTriTai(const QPointF& p) const;
    void chep(const QString& s) const;
    void chepChonChinh() const;
    void doi();

    QString chu_;
    QString hien_;
    qreal co_;
    int trongLuong_;
    qreal tracking_ = 0;
    QFont font_;
    QColor GiaoDien::Kinh::*mau_;
    std::optional<QColor> mauRieng_;
    qreal doMo_ = 1;
    bool xuongDong_ = false;
    int dongToiDa_ = 0;
    Qt::Alignment canh_ = Qt::AlignLeft | Qt::AlignVCenter;

    mutable std::unique_ptr<QTextLayout> bo_;
    mutable int boRong_ = -1;
    mutable QHash<int, int> caoTheoRong_;
    mutable std::optional<qreal> rongTuNhien_;

    bool chonDuoc_ = false;
    int neo_ = 0, con_ = 0;
    bool dangKeo_ = false;
    std::function<void(const QString&)> chep_;
};

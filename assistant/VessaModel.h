#pragma once
// One conversation with the assistant Vessa: the lines the panel shows, the question being
// typed, the busy flag and the footer. A question goes through the account model with the
// last four answered exchanges and the machine's latest readings. Nothing is saved: every
// launch starts an empty conversation.
#include <QColor>
#include <QJsonObject>
#include <QList>
#include <QObject>
#include <QPair>
#include <QString>
#include <QUuid>
#include <QCoro/QCoroTask>

#include <functional>
#include <optional>

class TaiKhoan;

class VessaModel : public QObject {
    Q_OBJECT
public:
    // One chat line; `id` tells lines apart.
    struct Dong {
        QUuid id = QUuid::createUuid();
        QString ai;
        QString chu;
        QColor mauTen;
    };

    // How many answered exchanges travel with a question.
    static constexpr qsizetype lichSuGui = 4;
    // The shortest question sent, in characters as a reader sees them.
    static constexpr qsizetype ngan = 2;
    // The hot key shown in the footer.
    static const QString phim;
    // The longest answer shown, in characters as a reader sees them: about 180 lines of the
    // panel (some 65 characters a line), nine screens of the list, nearly two thousand words,
    // more than a chat answer is read for. Characters heavy in marks or outside the BMP are cut
    // sooner, at twice as many code units. So the panel lays any answer out in a few tens of
    // milliseconds; a text without a space, the slowest to wrap, costs it about a quarter of
    // what twice the length would.
    static constexpr qsizetype dapToiDa = 12'000;
    static constexpr qsizetype dapDonViToiDa = 2 * dapToiDa;

    // `taiKhoan` must outlive the model. `layPc` gives the readings for a question (none: the
    // question goes without them); `moTaiKhoan` opens the account page.
    VessaModel(TaiKhoan& taiKhoan, std::function<std::optional<QJsonObject>()> layPc, std::function<void()> moTaiKhoan,
               QObject* parent = nullptr);

    const QList<Dong>& dong() const { return dong_; }
    // The capture mode shows lines of its own.
    void datDong(QList<Dong> dong);
    const QString& hoi() const { return hoi_; }
    void datHoi(const QString& hoi);
    bool dangHoi() const { return dangHoi_; }
    // The footer: the hot-key hint, the thinking notice or the questions left, in the language
    // in force when it is read.
    QString nhanDuoi() const;

    // Sends the typed question. Does nothing while one is on its way or when the question is
    // shorter than two characters; opens the account page instead when the computer is not linked.
    QCoro::Task<void> gui();

signals:
    void dongDoi();
    void hoiDoi();
    void dangHoiDoi();
    void nhanDuoiDoi();

private:
    void themDong(const QString& ai, const QString& chu, const QColor& mauTen);
    enum class Duoi { phim, dangNghi, conLai };
    void datNhanDuoi(Duoi duoi, int conLai = 0);
    void datDangHoi(bool dangHoi);

    QList<Dong> dong_;
    QString hoi_;
    bool dangHoi_ = false;
    Duoi duoi_ = Duoi::phim;
    int conLai_ = 0;
    QList<QPair<QString, QString>> lichSu_;
    TaiKhoan& taiKhoan_;
    std::function<std::optional<QJsonObject>()> layPc_;
    std::function<void()> moTaiKhoan_;
};

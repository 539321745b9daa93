#include "assistant/VessaModel.h"

#include "core/Chu.h"
#include "core/ChuNgoai.h"
#include "core/NgonNgu.h"
#include "service/MayChu.h"
#include "service/TaiKhoan.h"
#include "ui/GiaoDien.h"

#include <QPointer>

#include <limits>

const QString VessaModel::phim = QStringLiteral("⌃⌥R");

VessaModel::VessaModel(TaiKhoan& taiKhoan, std::function<std::optional<QJsonObject>()> layPc,
                       std::function<void()> moTaiKhoan, QObject* parent)
    : QObject(parent), taiKhoan_(taiKhoan), layPc_(std::move(layPc)), moTaiKhoan_(std::move(moTaiKhoan)) {
    if (!taiKhoan_.mayChu()->coToken())
        themDong(NgonNgu::chon(QStringLiteral("Hỏi Vessa"), QStringLiteral("Ask Vessa")),
                 NgonNgu::chon(QStringLiteral("Đăng nhập Velmora trong app để hỏi Vessa."),
                               QStringLiteral("Sign in to Velmora in the app to ask Vessa.")),
                 GiaoDien::hongNhat);
}

void VessaModel::datDong(QList<Dong> dong) {
    dong_ = std::move(dong);
    emit dongDoi();
}

void VessaModel::datHoi(const QString& hoi) {
    if (hoi_ == hoi) return;
    hoi_ = hoi;
    emit hoiDoi();
}

QCoro::Task<void> VessaModel::gui() {
    // Everything up to the request runs without a pause, so two quick presses send once.
    const QString q = hoi_.trimmed();
    if (dangHoi_ || Chu::soKyTu(q) < ngan) co_return;
    if (!taiKhoan_.mayChu()->coToken()) {
        // The question stays in the field, to be sent after signing in.
        if (moTaiKhoan_) moTaiKhoan_();
        co_return;
    }
    datDangHoi(true);
    datHoi(QString());
    const auto& moi = taiKhoan_.moi();
    themDong(moi ? moi->ten : NgonNgu::chon(QStringLiteral("Bạn"), QStringLiteral("You")), q, GiaoDien::timNhat);
    datNhanDuoi(Duoi::dangNghi);

    const QList<QPair<QString, QString>> lichSu = lichSu_.mid(qMax<qsizetype>(0, lichSu_.size() - lichSuGui));
    std::optional<QJsonObject> pc;
    if (layPc_) pc = layPc_();

    const QPointer<VessaModel> self(this);
    TaiKhoan::TraLoiVessa tl;
    try {
        TaiKhoan::TraLoiVessa ve = co_await taiKhoan_.hoiVessa(q, lichSu, std::move(pc));
        tl = std::move(ve);
    } catch (...) {
        // Shown as a failure without a text of its own.
    }
    if (!self) co_return;

    // The service's texts are shown cut and cleaned; the history keeps the answer as it came,
    // for the service to read again.
    const QString vessa = QStringLiteral("Vessa");
    if (tl.dap) {
        themDong(vessa, ChuNgoai::than(*tl.dap, dapToiDa, dapDonViToiDa), GiaoDien::hongNhat);
        lichSu_.append({q, *tl.dap});
    } else {
        themDong(vessa, tl.loi ? ChuNgoai::than(*tl.loi) : QStringLiteral("?"), GiaoDien::cam);
    }
    // A count that does not fit is no count.
    const bool coConLai =
        tl.conLai && *tl.conLai >= std::numeric_limits<int>::min() && *tl.conLai <= std::numeric_limits<int>::max();
    if (coConLai)
        datNhanDuoi(Duoi::conLai, int(*tl.conLai));
    else
        datNhanDuoi(Duoi::phim);
    datDangHoi(false);
}

void VessaModel::themDong(const QString& ai, const QString& chu, const QColor& mauTen) {
    Dong d;
    d.ai = ai;
    d.chu = chu;
    d.mauTen = mauTen;
    dong_.append(std::move(d));
    emit dongDoi();
}

QString VessaModel::nhanDuoi() const {
    switch (duoi_) {
    case Duoi::dangNghi: return NgonNgu::chon(QStringLiteral("Vessa đang nghĩ…"), QStringLiteral("Vessa is thinking…"));
    case Duoi::conLai: return Chu::vessaConLai(conLai_);
    case Duoi::phim: break;
    }
    return Chu::vessaPhim(phim);
}

void VessaModel::datNhanDuoi(Duoi duoi, int conLai) {
    if (duoi_ == duoi && conLai_ == conLai) return;
    duoi_ = duoi;
    conLai_ = conLai;
    emit nhanDuoiDoi();
}

void VessaModel::datDangHoi(bool dangHoi) {
    if (dangHoi_ == dangHoi) return;
    dangHoi_ = dangHoi;
    emit dangHoiDoi();
}

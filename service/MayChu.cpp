/*
 * Links this computer to an account, reports on it and undoes the link when the service refuses
 * the token. xinMa, bao and guiCauHinh each build a JSON body and await goiJson, which turns a
 * local refusal or a network failure into status -1, so that its callers branch on one number.
 * What they learn goes into the members through the setters at the end, whose signals announce it.
 * The client may be destroyed during a wait, so xinMa and bao look at a QPointer after each one
 * before they touch a member again.
 */
#include "service/MayChu.h"

#include "core/ChayNen.h"
#include "core/Chu.h"
#include "core/GoiMang.h"
#include "core/Luat.h"
#include "core/NgonNgu.h"
#include "core/SoDo.h"
#include "platform/MachineIdentity.h"
#include "platform/NetworkAddresses.h"
#include "service/BiMat.h"
#include "service/FileRieng.h"
#include "service/LoiMang.h"
#include "service/NhatKy.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QJsonDocument>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QPointer>
#include <QStringDecoder>
#include <QThreadPool>
#include <QUrl>

#include <sys/stat.h>

#include <cmath>

namespace {

QString biMatKhongKhop() {
    return NgonNgu::chon(
        QStringLiteral("Mã bí mật của Mac này không khớp với máy chủ. Vào velmora → Tài khoản → Thiết bị, bấm Gỡ máy "
                       "này rồi đăng nhập lại."),
        QStringLiteral("This Mac's device secret doesn't match the server. Open velmora → Account → Devices, remove "
                       "this Mac, then sign in again."));
}

QString daGhep() {
    return NgonNgu::chon(QStringLiteral("Đã ghép tài khoản"), QStringLiteral("Linked to your account"));
}
QString chuaGhep() {
    return NgonNgu::chon(QStringLiteral("Chưa ghép"), QStringLiteral("Not linked yet"));
}
QString khongTraMa() {
    return NgonNgu::chon(QStringLiteral("Máy chủ không trả mã"), QStringLiteral("Server returned no code"));
}
QString dangGui() {
    return NgonNgu::chon(QStringLiteral("Đang gửi"), QStringLiteral("Sending"));
}

QString biGoKhoi() {
    return NgonNgu::chon(QStringLiteral("Mac đã bị gỡ khỏi tài khoản — lấy mã mới"),
                         QStringLiteral("This Mac was removed from the account — getting a new code"));
}

QString khoKhoa() {
    return NgonNgu::chon(
        QStringLiteral(
            "Chưa đọc được mã bí mật của máy vì kho khoá đang khoá hoặc không trả lời — mở khoá rồi thử lại"),
        QStringLiteral("Can't read this computer's device secret: the keyring is locked or not answering — unlock it "
                       "and try again"));
}

// Gives every failure without a reply the same shape, status -1 and one "error" text, whether the
// request was refused here or failed on the network.
MayChu::KetQua thatBai(const QString& moTa) {
    return {-1, QJsonObject{{QStringLiteral("error"), moTa}}};
}

// A token goes into a request header, so it may hold no control character.
bool tokenSach(const QString& t) {
    // A line break is such a character and would end the header line early. An empty token passes,
    // so callers test for emptiness themselves.
    for (const QChar c : t)
        if (c.unicode() < 0x20 || c.unicode() == 0x7f) return false;
    return true;
}

// JSON has no way to write NaN or an infinity.
bool vietDuoc(const QJsonValue& v) {
    // Arrays and objects are searched to any depth, and one bad number inside them rejects the
    // whole body before it is serialised.
    if (v.isDouble()) return std::isfinite(v.toDouble());
    if (v.isArray()) {
        const QJsonArray a = v.toArray();
        for (const QJsonValue& x : a)
            if (!vietDuoc(x)) return false;
    }
    if (v.isObject()) {
        // Both iterators must come from one object. toObject() returns a new one at each call, so
        // it is kept in a local for the loop.
        const QJsonObject o = v.toObject();
        for (auto it = o.begin(); it != o.end(); ++it)
            if (!vietDuoc(it.value())) return false;
    }
    return true;
}

// A JSON number without a fractional part.
std::optional<double> soNguyen(const QJsonValue& v) {
    if (!v.isDouble()) return std::nullopt;
    const double d = v.toDouble();
    // 120.0 passes and 120.5 does not. The result stays a double because it may lie outside int's
    // range, so callers clamp it before they convert.
    if (!std::isfinite(d) || std::trunc(d) != d) return std::nullopt;
    return d;
}

QJsonObject doiTuong(const QByteArray& than) {
    const QJsonDocument doc = QJsonDocument::fromJson(than);
    // A body that fails to parse and one that holds an array both end up as an empty object, in
    // which each later lookup finds no value.
    return doc.isObject() ? doc.object() : QJsonObject();
}

}  // namespace

MayChu::MayChu(std::shared_ptr<const MachineIdentity> may, std::shared_ptr<const NetworkAddresses> mang,
               std::shared_ptr<BiMat> biMat, QObject* parent)
    : QObject(parent), may_(std::move(may)), mang_(std::move(mang)), biMat_(std::move(biMat)) {
    goc_ = Luat::goc();
    const QString tenHeThong = may_->computerName();
    tenMay_ = QStringLiteral("Mac ") + tenHeThong;
    // The expiry starts as a valid time that has already come, so no code appears to be running
    // before the service has sent one.
    maHetLuc_ = QDateTime::currentDateTimeUtc();
    trangThai_ = NgonNgu::chon(QStringLiteral("Đang khởi động…"), QStringLiteral("Starting…"));
    fileToken_ = QDir(Luat::thuMucTevrik()).filePath(QStringLiteral("token.txt"));
    chip_ = tinhChip(may_->machineId(), tenHeThong);
    // Comes after fileToken_ is set, since it reads that path. Nothing can be connected to the new
    // object yet, so a token found here is seen through token() and not through tokenDoi.
    napLaiToken();
}

MayChu::~MayChu() = default;

QString MayChu::khongNoiDuoc() {
    return NgonNgu::chon(QStringLiteral("Không nối được velmora"), QStringLiteral("Can't reach velmora"));
}

QString MayChu::tinhChip(const QByteArray& maMay, const QString& tenMay) {
    QByteArray goc = maMay;
    if (goc.isEmpty()) goc = tenMay.toUtf8();
    if (goc.isEmpty()) goc = "mac";
    // The prefix is part of what is hashed. Changing it, the algorithm or the order of the
    // fallbacks would give a computer another identifier than the one it has already sent.
    const QByteArray bam = QCryptographicHash::hash("brisnel-tevrik-pc:" + goc, QCryptographicHash::Sha1);
    // The first 6 of SHA-1's 20 bytes, at two hexadecimal digits each, make the 12 characters.
    return QString::fromLatin1(bam.left(6).toHex());
}

// The arguments are taken by value because they live on in the coroutine while it waits, when a
// caller's temporaries may be gone. The address, token and body are checked first, so a refused
// request never reaches the network.
QCoro::Task<MayChu::KetQua> MayChu::goiJson(QString duong, std::optional<QJsonObject> body,
                                            std::optional<QString> token, std::optional<QString> phuongThuc) {
    const QUrl url(goc_ + duong, QUrl::StrictMode);
    if (!Luat::laDiaChiWeb(url)) {
        qCWarning(nhatKyService) << "Service: not a web address, host" << url.host() << "path" << duong;
        co_return thatBai(QStringLiteral("Invalid service address: ") + goc_ + duong);
    }
    if (token && !tokenSach(*token)) {
        qCWarning(nhatKyService) << "Service: the token holds a control character, not sent to" << duong;
        co_return thatBai(QStringLiteral("The account token holds a control character"));
    }
    if (body && !vietDuoc(QJsonValue(*body))) {
        qCWarning(nhatKyService) << "Service: the body for" << duong << "holds a number JSON cannot express";
        co_return thatBai(QStringLiteral("The request body holds a number JSON cannot express"));
    }

    QNetworkRequest req(url);
    req.setHeader(QNetworkRequest::UserAgentHeader, Luat::userAgent());
    // The bearer token must never follow a redirect to another host.
    req.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::SameOriginRedirectPolicy);
    if (token) req.setRawHeader("Authorization", "Bearer " + token->toUtf8());

    // Empty stands for no method given. A body alone gives POST, neither gives GET, and a body
    // with a named method keeps that method and still gets the JSON content type.
    QByteArray phuong = phuongThuc ? phuongThuc->toLatin1() : QByteArray();
    std::optional<QByteArray> than;
    if (body) {
        if (phuong.isEmpty()) phuong = "POST";
        req.setHeader(QNetworkRequest::ContentTypeHeader, QByteArrayLiteral("application/json"));
        than = QJsonDocument(*body).toJson(QJsonDocument::Compact);
    }
    if (phuong.isEmpty()) phuong = "GET";

    // No owner: a request still running when the client goes away ends normally; nothing of `this`
    // is touched after the wait.
    const GoiMang::KetQua kq = co_await GoiMang::goi(nullptr, req, phuong, than, {thoiHan_, toiDaByte});
    if (!kq.duoc()) {
        qCInfo(nhatKyService) << "Service:" << duong << "failed:" << kq.maLoi
                              << (kq.loi == GoiMang::KetQua::Loi::hetGio   ? "(deadline)"
                                  : kq.loi == GoiMang::KetQua::Loi::quaLon ? "(reply too large)"
                                                                           : "");
        co_return thatBai(LoiMang::moTa(kq));
    }
    // A reply of up to the cap takes a parse of a few hundred ms, which is never the main thread's.
    ChayNen docJson(QThreadPool::globalInstance(), [than = kq.than] { return doiTuong(than); });
    // The coroutine is suspended while a pool thread parses. The lambda holds its own copy of the
    // bytes and nothing of the client.
    const QJsonObject traLoi = co_await docJson;
    co_return KetQua{kq.http.value_or(0), traLoi};
}

void MayChu::napLaiToken() {
    // Called every second while unlinked, when the file is usually absent: one look at the path
    // is all that costs then.
    struct stat st {};
    // An absent file leaves the present token alone, so deleting the file does not unlink a
    // running client.
    if (::stat(QFile::encodeName(fileToken_).constData(), &st) != 0) return;
    QFile f(fileToken_);
    if (!f.open(QIODevice::ReadOnly)) {
        qCWarning(nhatKyService) << "Token file: cannot read" << fileToken_ << f.errorString();
        return;
    }
    // Stateless makes a sequence cut off at the end of the file an error, where a stateful decoder
    // would wait for the rest.
    QStringDecoder d(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    // Decoding happens in the conversion to QString, so hasError() means something only after this
    // line. Trimming drops a final line break, which tokenSach would otherwise reject.
    const QString text = QString(d.decode(f.readAll())).trimmed();
    // The same length rule as in xinMa: 20 characters are too few, 21 are enough.
    if (d.hasError() || text.size() < 21 || text == token_ || !tokenSach(text)) return;
    datToken(text);
}

void MayChu::goGhep() {
    datToken(QString());
    datMaGhep(QString());
    // The file has to go as well: token_ is now empty, so the next napLaiToken would find the old
    // token new and link again.
    QFile::remove(fileToken_);
    datTrangThai(chuaGhep());
}

QString MayChu::trangThietBi() const {
    return goc_ + QStringLiteral("/tai-khoan?muc=thiet-bi");
}

QString MayChu::linkGhep() const {
    // The code is joined with "&" because the page's address already has a query.
    if (maGhep_.size() == 6) return trangThietBi() + QStringLiteral("&ma=") + maGhep_;
    return trangThietBi();
}

QString MayChu::linkDu(const QString& link) const {
    if (link.isEmpty()) return goc_;
    // The path is appended as it stands, so it must bring its own leading slash.
    if (!link.startsWith(QLatin1String("http"))) return goc_ + link;
    return link;
}

QString MayChu::lanIp() const {
    return lanIp(*mang_);
}

std::function<QString()> MayChu::docLanIp() const {
    return [mang = mang_] { return lanIp(*mang); };
}

QString MayChu::lanIp(const NetworkAddresses& mang) {
    // Best first: a card carrying the default route, any other card, the route's own interface,
    // anything else. Under a full-tunnel VPN the tunnel carries the route, but the display on the
    // home network can reach only the card's address.
    const QString tuyen = mang.defaultRouteInterface();
    QString chon[4];
    for (const NetworkAddresses::Entry& e : mang.ipv4()) {
        if (!e.up || e.loopback) continue;
        if (!e.address.startsWith(QLatin1String("192.168.")) && !e.address.startsWith(QLatin1String("10.")) &&
            !e.address.startsWith(QLatin1String("172.")))
            continue;
        // Without a default route the name is empty, and no entry then counts as being on it.
        const bool quaTuyen = !tuyen.isEmpty() && e.interface == tuyen;
        // A card off the route gets 0 + 1 = 1 and a tunnel on it 2 + 0 = 2, so the card is found
        // first in the loop below.
        QString& o = chon[(e.physical ? 0 : 2) + (quaTuyen ? 0 : 1)];
        // On the route's interface the last address listed wins, elsewhere the first.
        if (quaTuyen || o.isEmpty()) o = e.address;
    }
    for (const QString& c : chon)
        if (!c.isEmpty()) return c;
    return {};
}

QCoro::Task<bool> MayChu::xinMa() {
    QPointer<MayChu> self(this);
    // This copy keeps the secret's store alive through its own wait, even if the client is
    // destroyed meanwhile.
    const std::shared_ptr<BiMat> biMat = biMat_;
    const QString biMatTxt = co_await biMat->lay();
    if (!self) co_return false;
    if (biMatTxt.isEmpty()) {
        qCInfo(nhatKyService) << "Link: no device secret, the keyring is locked or not answering";
        datTrangThai(khoKhoa());
        co_return false;
    }

    QJsonObject body;
    body.insert(QStringLiteral("chip"), chip_);
    body.insert(QStringLiteral("ten"), tenMay_);
    body.insert(QStringLiteral("phienBan"), QString::fromLatin1(Luat::phienBan));
    body.insert(QStringLiteral("loai"), QStringLiteral("pc"));
    body.insert(QStringLiteral("he"), QStringLiteral("mac"));
    body.insert(QStringLiteral("biMat"), biMatTxt);
    const KetQua kq = co_await goiJson(QStringLiteral("/api/thiet-bi/xin-ma"), body);
    if (!self) co_return false;

    if (kq.ma < 0) {
        datLoiMang(true);
        datTrangThai(khongNoiDuoc());
        co_return false;
    }
    // Any reply, an error status included, shows that the service can be reached. bao is stricter
    // and raises the flag for any status but 200 and 401.
    datLoiMang(false);
    const QJsonValue sai = kq.traLoi.value(QStringLiteral("biMatSai"));
    // A 403 alone is not enough: the reply must also carry a real JSON true, otherwise it is
    // handled like other replies below.
    if (kq.ma == 403 && sai.isBool() && sai.toBool()) {
        qCWarning(nhatKyService) << "Link: the service refused this computer's device secret (403)";
        datBiMatSai(true);
        datMaGhep(QString());
        datTrangThai(biMatKhongKhop());
        co_return false;
    }
    // Reached only with a reply, so an unreachable service leaves an earlier mismatch standing.
    datBiMatSai(false);

    // The token is looked for before the code, and neither depends on the status. A token that is
    // too short falls through to the code.
    const QJsonValue token = kq.traLoi.value(QStringLiteral("token"));
    if (token.isString() && token.toString().size() > 20 && tokenSach(token.toString())) {
        datToken(token.toString());
        // A failed write is only logged: the link holds in memory, but the next launch will not
        // find this token in the file.
        ghiFileToken(token_);
        datMaGhep(QString());
        datTrangThai(daGhep());
        co_return true;
    }
    const QJsonValue ma = kq.traLoi.value(QStringLiteral("ma"));
    if (ma.isString()) {
        datMaGhep(ma.toString());
        const QJsonValue het = kq.traLoi.value(QStringLiteral("hetLuc"));
        const std::optional<QDateTime> luc =
            ISO8601DateFormatter::doc(het.isString() ? std::optional<QString>(het.toString()) : std::nullopt);
        // Without a readable expiry the code is given 900 seconds, so one received at 10:00 runs
        // until 10:15.
        datMaHetLuc(luc ? *luc : QDateTime::currentDateTimeUtc().addSecs(900));
        datTrangThai(chuaGhep());
        co_return false;
    }
    qCInfo(nhatKyService) << "Link: neither token nor code in the reply, status" << kq.ma;
    datTrangThai(kq.ma == 200 ? khongTraMa() : Chu::ttMayChuLoi(kq.ma));
    co_return false;
}

QCoro::Task<bool> MayChu::bao(SoDo soDo, std::optional<QJsonObject> game, std::optional<QJsonObject> canhBao,
                              int cong) {
    if (!coToken()) co_return false;
    QPointer<MayChu> self(this);
    // token_ can change during the wait, so the token actually sent is kept for comparison with it
    // afterwards.
    const QString token = token_;

    QJsonObject body;
    body.insert(QStringLiteral("lanIp"), lanIp());
    body.insert(QStringLiteral("cong"), cong);
    body.insert(QStringLiteral("phienBan"), QString::fromLatin1(Luat::phienBan));
    body.insert(QStringLiteral("do"), soDo.json());
    if (game) body.insert(QStringLiteral("game"), *game);
    if (canhBao) body.insert(QStringLiteral("canhBao"), *canhBao);
    const KetQua kq = co_await goiJson(QStringLiteral("/api/thiet-bi/pc-do"), body, token);
    if (!self) co_return false;

    if (kq.ma == 401) {
        qCInfo(nhatKyService) << "Report: the token was refused (401)";
        // A rejection of a token already replaced by a newer link says nothing about the new one.
        if (token_ == token) {
            // goGhep sets its own status text, so the removal message has to follow it. biGo fires
            // last, when listeners find the token, code and status already settled.
            goGhep();
            datTrangThai(biGoKhoi());
            emit biGo();
        }
        co_return false;
    }
    datLoiMang(kq.ma != 200);
    if (kq.ma == 200) {
        // A value of 30 becomes 60 and 7200 becomes 3600. A missing or fractional one leaves the
        // present interval as it is.
        if (const std::optional<double> n = soNguyen(kq.traLoi.value(QStringLiteral("baoMoiGiay"))))
            datBaoGiay(int(std::clamp(*n, 60.0, 3600.0)));
        datGuiLuc(QDateTime::currentDateTimeUtc());
        datTrangThai(dangGui());
        co_return true;
    }
    qCInfo(nhatKyService) << "Report: failed, status" << kq.ma;
    datTrangThai(kq.ma < 0 ? khongNoiDuoc() : Chu::ttMayChuLoi(kq.ma));
    co_return false;
}

QCoro::Task<int> MayChu::guiCauHinh(bool laptop, QJsonArray mon) {
    if (!coToken()) co_return -1;
    QJsonObject body;
    body.insert(QStringLiteral("kieu"), laptop ? QStringLiteral("laptop") : QStringLiteral("pc"));
    body.insert(QStringLiteral("mon"), mon);
    // token_ is copied into the call before the wait, and afterwards only the coroutine's own
    // values are used, so no QPointer is needed. A 401 here returns -1 and leaves the link to bao.
    const KetQua kq = co_await goiJson(QStringLiteral("/api/thiet-bi/cau-hinh"), body, token_);
    if (kq.ma != 200) {
        qCInfo(nhatKyService) << "Hardware list: failed, status" << kq.ma;
        co_return -1;
    }
    // Clamping comes before the cast because converting a double outside int's range is undefined:
    // 3e9 becomes 2147483647.
    if (const std::optional<double> n = soNguyen(kq.traLoi.value(QStringLiteral("soMon"))))
        co_return int(std::clamp(*n, double(INT_MIN), double(INT_MAX)));
    // An accepted upload whose reply gives no whole number counts as having stored everything
    // sent.
    co_return int(mon.size());
}

void MayChu::ghiFileToken(const QString& t) const {
    if (!FileRieng::ghi(fileToken_, t.toUtf8())) qCWarning(nhatKyService) << "Token file: cannot write" << fileToken_;
}

// Like most setters below, it stores the value before it emits, so a slot that calls the getter
// sees the new one, and an unchanged value stays silent.
void MayChu::datToken(const QString& v) {
    if (token_ == v) return;
    token_ = v;
    emit tokenDoi();
}

void MayChu::datMaGhep(const QString& v) {
    if (maGhep_ == v) return;
    maGhep_ = v;
    emit maGhepDoi();
}

void MayChu::datMaHetLuc(const QDateTime& v) {
    if (maHetLuc_ == v) return;
    maHetLuc_ = v;
    emit maHetLucDoi();
}

void MayChu::datTrangThai(const QString& v) {
    if (trangThai_ == v) return;
    trangThai_ = v;
    emit trangThaiDoi();
}

// Has no comparison, so each accepted report emits.
void MayChu::datGuiLuc(const QDateTime& v) {
    guiLuc_ = v;
    emit guiLucDoi();
}

void MayChu::datBaoGiay(int v) {
    if (baoGiay_ == v) return;
    baoGiay_ = v;
    emit baoGiayDoi();
}

void MayChu::datLoiMang(bool v) {
    if (loiMang_ == v) return;
    loiMang_ = v;
    emit loiMangDoi();
}

void MayChu::datBiMatSai(bool v) {
    if (biMatSai_ == v) return;
    biMatSai_ = v;
    emit biMatSaiDoi();
}

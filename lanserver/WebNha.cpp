#include "lanserver/WebNha.h"

struct WebNha::Rieng {};

WebNha::WebNha(QString, QString, NguonDuLieu, CauHinh, QObject* parent) : QObject(parent), r_(std::make_unique<Rieng>()) {}
WebNha::WebNha(QString ten, QString phienBan, NguonDuLieu nguon, QObject* parent)
    : WebNha(std::move(ten), std::move(phienBan), std::move(nguon), CauHinh{}, parent) {}
WebNha::~WebNha() = default;
void WebNha::bat() {}
void WebNha::thuLai() {}
std::optional<QString> WebNha::loi() const { return std::nullopt; }
quint16 WebNha::cong() const { return 0; }
bool WebNha::diaChiNha(const QHostAddress&) { return false; }

#include "service/CapNhat.h"

CapNhat::CapNhat(QObject* parent) : CapNhat(MoiTruong{}, parent) {}

CapNhat::CapNhat(MoiTruong moiTruong, QObject* parent) : QObject(parent), m_mt(std::move(moiTruong)) {}

CapNhat::~CapNhat() = default;

QString CapNhat::thuMuc() const { return m_mt.thuMuc; }

QCoro::Task<bool> CapNhat::kiem(bool) { co_return false; }

bool CapNhat::moiHon(const QString&, const QString&) { return false; }

std::optional<QString> CapNhat::bundleDangChay() const { return std::nullopt; }

std::optional<QString> CapNhat::bundleCua(const QString&) { return std::nullopt; }

QString CapNhat::sha256(const QString&) { return {}; }

QString CapNhat::trichDan(const QString& s) { return s; }

QString CapNhat::kichBan(const KichBan&) { return {}; }

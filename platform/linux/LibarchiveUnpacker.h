#pragma once
// Zip unpacking with libarchive, with its secure-extraction rules.
#include "platform/ArchiveUnpacker.h"

class LibarchiveUnpacker final : public ArchiveUnpacker {
public:
    bool unpack(const QString& archive, const QString& folder, qint64 maxBytes, QString* error) const override;
};

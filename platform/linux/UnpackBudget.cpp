/*
 * Charges each entry, folder and file size to a fixed allowance, so the caller can stop before
 * making what does not fit. Paths are walked from the top, numbering new folders.
 */
#include "platform/linux/UnpackBudget.h"

#include <QByteArrayView>
#include <QHashFunctions>

UnpackBudget::UnpackBudget(qint64 maxBytes) : left_(maxBytes), seed_(QHashSeed::globalSeed()) {}

bool UnpackBudget::take(qint64 bytes) {
    if (bytes < 0 || bytes > left_) {
        // A refusal is final: with -1 left, even a take of 0 bytes fails.
        left_ = -1;
        return false;
    }
    left_ -= bytes;
    return true;
}

bool UnpackBudget::takeEntry(const QByteArray& place, bool folder, bool* newFolders) {
    *newFolders = false;
    if (++items_ > maxItems || !take(blockSize)) return false;
    quint32 parent = 0;
    qsizetype from = 0;
    while (from < place.size()) {
        qsizetype cut = place.indexOf('/', from);
        if (cut < 0) {
            if (!folder) break;
            cut = place.size();
        }
        // For "a/b/c", "a" is looked up under 0 and "b" under the number of "a".
        const size_t key = qHashMulti(seed_, parent, QByteArrayView(place).sliced(from, cut - from));
        const auto [it, made] = folders_.try_emplace(key, quint32(folders_.size() + 1));
        // The entry's own folder is paid by its block.
        if (made && cut < place.size()) {
            *newFolders = true;
            if (++items_ > maxItems || !take(blockSize)) return false;
        }
        parent = it->second;
        from = cut + 1;
    }
    return true;
}

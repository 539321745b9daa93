#pragma once
// The images shipped in the program's resources, and their menu-bar form.
#include <QImage>
#include <QString>

namespace GiaoDien {

// The image "Anh/<ten>.png" from the program's resources; a null image when it is missing
// or unreadable. Callers draw nothing in place of a null image.
QImage anh(const QString& ten);
// The three shipped images, each loaded once.
const QImage& logoSm();    // "logo-brisnel-sm"
const QImage& logoChim();  // "logo-brisnel-chim"
const QImage& vessa();     // "vessa-96"

// The menu-bar form of an image: `cao` points high, its width keeping the source's aspect
// ratio, black wherever the source is opaque and keeping the source's alpha. `tiLe` is the
// device pixel ratio of the result.
QImage anhKhuon(const QImage& nguon, qreal cao, qreal tiLe = 1);

// Registers the program's resources (images, icons); done once, by whatever needs them first.
void napTaiNguyen();

}  // namespace GiaoDien

// The release tool's half of the update signature: prints the file list the program builds and
// checks for a bundle, or, for a bundle the program would refuse, the program's own reason, so
// that scripts/sign-update.sh signs exactly what an update may hold.
//   quorvel-danhsach <Quorvel.app>     the list on standard output; status 1 and the reason otherwise
#include "platform/linux/Ed25519CodeSignature.h"

#include <QFile>

#include <cstdio>

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fputs("usage: quorvel-danhsach <Quorvel.app>\n", stderr);
        return 2;
    }
    QString why;
    const auto list = Ed25519CodeSignature::manifest(QFile::decodeName(argv[1]), &why);
    if (!list) {
        std::fprintf(stderr, "%s\n", why.toLocal8Bit().constData());
        return 1;
    }
    return std::fwrite(list->constData(), 1, size_t(list->size()), stdout) == size_t(list->size()) &&
                   std::fflush(stdout) == 0
               ? 0
               : 1;
}

#include "app/App.h"

#include "core/CaiDat.h"
#include "core/Luat.h"

#include <QCoreApplication>
#include <QTextStream>

namespace App {

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("Quorvel"));
    const CaiDat caiDat = CaiDat::tai();
    QTextStream(stdout) << "Quorvel " << Luat::phienBan << " · " << CaiDat::file() << Qt::endl;
    return 0;
}

}  // namespace App

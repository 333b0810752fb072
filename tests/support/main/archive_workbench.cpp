// A second program on a shared archive, for the tests of several workbenches at once:
//   archive_workbench URL COUNT   creates COUNT press protocols, printing each number it got.
// Exit 0 when every protocol got a number, 1 otherwise (the store's words on stderr).
#include "archive/ArchiveStore.h"

#include <QCoreApplication>
#include <cstdio>

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    if (argc != 3)
        return 2;
    QString detail;
    auto store = ArchiveStore::open(QString::fromLocal8Bit(argv[1]), nullptr, &detail);
    if (!store) {
        std::fprintf(stderr, "%s\n", qPrintable(detail));
        return 1;
    }
    const int count = std::atoi(argv[2]);
    for (int i = 0; i < count; ++i) {
        ArchiveProtocol p;
        p.serial = QStringLiteral("0815-4711");
        p.customer = QStringLiteral("Werkbank %1").arg(QCoreApplication::applicationPid());
        const int number = store->createProtocol(p);
        if (number <= 0) {
            std::fprintf(stderr, "%s\n", qPrintable(store->lastErrorDetail()));
            return 1;
        }
        std::printf("%d\n", number);
    }
    return 0;
}

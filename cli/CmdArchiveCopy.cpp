// pressdiag-cli archive copy FROM TO: a workbench's archive into the shared one or back. FROM and
// TO are each an SQLite file or a postgresql:// URL; what TO holds is skipped, so a copy that was
// stopped is simply run again.
#include "archive/ArchiveCopy.h"
#include "archive/ArchiveStore.h"
#include "archive/PostgresUrl.h"
#include "cli/Cli.h"
#include "texts/Texte.h"

#include <QFileInfo>
#include <atomic>
#include <csignal>
#include <cstdio>

namespace {

std::atomic<bool> interrupted{false};

extern "C" void onCopyInterrupt(int)
{
    interrupted = true;
}

std::unique_ptr<ArchiveStore> openOrSay(const QString& location)
{
    ArchiveError error = ArchiveError::None;
    QString detail;
    auto store = ArchiveStore::open(location, &error, &detail);
    if (!store)
        printError(archiveErrorText(error, location, LangEnglish).replace(QLatin1Char('\n'), QLatin1Char(' ')) +
                   (detail.isEmpty() ? QString() : QStringLiteral(" (%1)").arg(detail)));
    return store;
}

}  // namespace

int cmdArchiveCopy(const QStringList& rest)
{
    bool quiet = false;
    QStringList places;
    for (const QString& a : rest) {
        if (a == QLatin1String("--quiet"))
            quiet = true;
        else if (!a.startsWith(QLatin1String("--")))
            places << a;
        else
            places << QString();  // unknown option: usage
    }
    if (places.size() != 2 || places.contains(QString())) {
        printError(QStringLiteral("usage: archive copy FROM TO [--quiet]   (each an archive file or a postgresql:// URL)"));
        return ExitUsage;
    }
    const QString& fromLocation = places[0];
    const QString& toLocation = places[1];
    // A source that is not there would be created empty by SQLite; that is a typing error here.
    if (!isPostgresUrl(fromLocation) && !QFileInfo(fromLocation).isFile()) {
        printError(QStringLiteral("no archive at %1").arg(fromLocation));
        return ExitFailure;
    }
    auto from = openOrSay(fromLocation);
    if (!from)
        return ExitFailure;
    auto to = openOrSay(toLocation);
    if (!to)
        return ExitFailure;

    ArchiveCopy copy(*from, *to);
    interrupted = false;
    auto* previous = std::signal(SIGINT, onCopyInterrupt);
    copy.setProgress([&](const ArchiveCopyCounts& c) {
        if (interrupted)
            copy.cancel();
        if (!quiet)
            std::fprintf(stderr, "\r%d cycles copied, %d already there", c.cycles, c.cyclesPresent);
    });
    const bool ok = copy.run();
    std::signal(SIGINT, previous);
    const ArchiveCopyCounts& c = copy.counts();
    if (!quiet)
        std::fputc('\n', stderr);
    for (const auto& [was, now] : c.renumbered)
        std::printf("protocol %d is number %d in %s\n", was, now, qPrintable(postgresUrlForDisplay(toLocation)));
    std::printf("%d tools, %d cycles copied (%d already there), %d snapshots (%d), %d protocols (%d)\n", c.tools,
                c.cycles, c.cyclesPresent, c.snapshots, c.snapshotsPresent, c.protocols, c.protocolsPresent);
    if (ok)
        return ExitOk;
    if (copy.cancelled()) {
        printError(QStringLiteral("copy interrupted; run it again to go on"));
    } else if (const ArchiveStore* failed = copy.failedStore()) {
        printError(archiveErrorText(failed->lastError(), failed->location(), LangEnglish).replace(QLatin1Char('\n'), QLatin1Char(' ')) +
                   QStringLiteral(" (%1)").arg(failed->lastErrorDetail()));
    }
    return ExitFailure;
}

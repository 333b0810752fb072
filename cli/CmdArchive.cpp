// sync, archive and erase: the PC's archive of the tool's cycles from the command line.
#include "cli/Cli.h"

#include "archive/ArchiveRecorder.h"
#include "archive/ArchiveStore.h"
#include "archive/CardImport.h"
#include "archive/CsvExport.h"
#include "archive/Sync.h"
#include "link/Usbhidinterface.h"
#include "params/ParameterBlock.h"
#include "platform/Clock.h"
#include "texts/Texte.h"

#include <atomic>
#include <csignal>
#include <cstdio>
#include <unistd.h>

namespace {

// Set by the signal handler and polled by sync's cancel check. Nothing clears it, so it stays set
// for the rest of the process.
std::atomic<bool> interrupted{false};

// This handler has C linkage because std::signal installs it. It only stores into the atomic flag.
extern "C" void onSyncInterrupt(int)
{
    interrupted = true;
}

// Turns newlines into spaces so multi-line texts fit printError's one-line form: "a\nb" becomes "a
// b".
QString oneLine(QString text)
{
    return text.replace(QLatin1Char('\n'), QLatin1Char(' '));
}

// The store's last error as one-line English text, with the store's detail added in parentheses
// when it is not empty.
QString storeFailure(const ArchiveStore& store)
{
    QString text = oneLine(archiveErrorText(store.lastError(), store.location(), LangEnglish));
    if (!store.lastErrorDetail().isEmpty())
        text += QStringLiteral(" (%1)").arg(store.lastErrorDetail());
    return text;
}

// A date as YYYYMMDD or YYYY-MM-DD.
std::optional<QDate> parseDate(const QString& text)
{
    // dayFromFolder is tried first for the folder form YYYYMMDD, and the ISO form YYYY-MM-DD
    // second. Text that neither reads as a valid date gives nullopt.
    QDate d = dayFromFolder(text);
    if (!d.isValid())
        d = QDate::fromString(text, Qt::ISODate);
    if (!d.isValid())
        return std::nullopt;
    return d;
}

// The serial of the connected tool from its parameter block; the identity reads also give the
// recorder its snapshot of this connection. Empty after a message when it cannot be had.
QString toolSerial(CliTool& tool)
{
    // The info, version, parameter and warranty reads run in this order whatever their results;
    // only the parameter block decides failure. The result is the trimmed MaschNr, and the tool is
    // recorded in the archive only when firmware was read and an archive is open.
    TUsbHidInterface& link = *tool.link;
    Payload info{};
    QString firmware, bootloader;
    link.CmdGetInfo(info);
    link.ReadVersions(firmware, bootloader);
    const std::optional<ParameterBlock> block = readParameterPages(link);
    std::uint32_t d, m, y, h, mi;
    link.CmdGetWarranty(d, m, y, h, mi);
    if (!block) {
        printError(QStringLiteral("the parameter block could not be read"));
        return {};
    }
    const QString serial = parameterText(block->MaschNr).trimmed();
    if (serial.isEmpty())
        printError(QStringLiteral("the tool has no serial number (MaschNr); its cycles cannot be filed in the archive"));
    if (!firmware.isEmpty() && tool.archive)
        tool.archive->recordTool({serial, parameterText(block->Typ).trimmed(), bootloader, firmware, {},
                                  tool.clock->now(), 0});
    return serial;
}

QString clockText(std::uint64_t ms)
{
    // Rounds to the nearest second; hours appear only from 3600 s. For example, 61,499 ms gives 61
    // s, shown as "1:01", and 3,725,000 ms gives 3725 s, shown as "1:02:05".
    const unsigned long long s = (ms + 500) / 1000;
    return s >= 3600 ? QString::asprintf("%llu:%02llu:%02llu", s / 3600, s / 60 % 60, s % 60)
                     : QString::asprintf("%llu:%02llu", s / 60, s % 60);
}

void printProgress(const SyncProgress& p)
{
    constexpr int Width = 24;
    // With total 0 the bar is drawn full, which also avoids dividing by zero. For example, done 30
    // of total 120 gives 30*24/120 = 6 '#' and 18 '-'.
    const int filled = p.total > 0 ? p.done * Width / p.total : Width;
    const QString bar = QString(filled, QLatin1Char('#')) + QString(Width - filled, QLatin1Char('-'));
    // Before the first cycle is done there is no rate to estimate from, so a placeholder is shown.
    const QString left = p.done > 0 ? clockText(p.remainingMs()) + QStringLiteral(" left") : QStringLiteral("--:-- left");
    // The '\r' returns to the start of the line, so each call overwrites the previous progress
    // line in place.
    std::fprintf(stderr, "\r[%s] %d/%d cycles  %.1f cycles/s  %s ", qPrintable(bar), p.done, p.total, p.rate(),
                 qPrintable(left));
    std::fflush(stderr);
}

}  // namespace

int cmdSync(CliArgs& args)
{
    bool quiet = false;
    for (const QString& a : args.args) {
        if (a == QLatin1String("--quiet") || a == QLatin1String("-q")) {
            quiet = true;
        } else {
            printError(QStringLiteral("usage: sync [--quiet]"));
            return ExitUsage;
        }
    }
    auto tool = openTool(args);
    if (!tool)
        return ExitFailure;
    // openTool prints nothing when the archive is turned off, so openCliArchive is called to say
    // why. If it does open the store, sync still fails, because the tool has no store attached.
    if (!tool->archive) {
        // openTool said why; sync has nothing to write to.
        if (!openCliArchive(args))
            return ExitFailure;
        printError(QStringLiteral("the archive could not be opened"));
        return ExitFailure;
    }
    const QString serial = toolSerial(*tool);
    if (serial.isEmpty())
        return ExitFailure;

    Sync sync(*tool->link, *tool->archive, *tool->clock);
    std::signal(SIGINT, onSyncInterrupt);
    std::signal(SIGTERM, onSyncInterrupt);
    sync.setCancelCheck([] { return interrupted.load(); });
    std::uint64_t lastShown = 0;
    int lastDone = 0;
    bool shown = false;
    if (!quiet)
        sync.setProgress([&](const SyncProgress& p) {
            const std::uint64_t now = tool->clock->tickMs();
            // Every tenth of a second or every percent, whichever comes first; the last always.
            if (!shown || p.done == p.total || now - lastShown >= 100 || (p.done - lastDone) * 100 >= p.total) {
                // With total 2000, a percent is reached once done has moved 20 past the last shown
                // line, because (done − lastDone)*100 must reach 2000.
                printProgress(p);
                lastShown = now;
                lastDone = p.done;
                shown = true;
            }
        });
    const SyncResult result = sync.run(serial);
    std::signal(SIGINT, SIG_DFL);
    std::signal(SIGTERM, SIG_DFL);
    // Ends the line that the '\r' updates kept rewriting, so the summary starts on a fresh line.
    if (shown)
        std::fputc('\n', stderr);
    // Counts the tool's cycles in the archive after the run, so it includes earlier syncs and not
    // only this one.
    const std::int64_t archived = tool->archive->cycleCount(serial);
    switch (result) {
    case SyncResult::Complete:
        // The "already archived" figure is listed − missing: with 500 listed and 120 missing it
        // prints 380.
        std::printf("%s: %d copied, %d already archived, %d refused; %lld in the archive\n", qPrintable(serial),
                    sync.copied(), sync.listed() - sync.missing(), sync.refused(), static_cast<long long>(archived));
        if (sync.refused() > 0)
            printError(QStringLiteral("%1 files on the tool are no valid cycle files and were not archived").arg(sync.refused()));
        return ExitOk;
    case SyncResult::Cancelled:
        // The second number is sync.missing(), the cycles that were not yet archived when the run
        // began.
        printError(QStringLiteral("interrupted after %1 of %2 cycles; what was copied stays, 'sync' continues from there")
                       .arg(sync.copied())
                       .arg(sync.missing()));
        return ExitFailure;
    case SyncResult::ToolLost:
        printError(QStringLiteral("the tool stopped answering after %1 of %2 cycles; what was copied stays")
                       .arg(sync.copied())
                       .arg(sync.missing()));
        return ExitFailure;
    case SyncResult::StoreFailed:
        printError(storeFailure(*tool->archive));
        return ExitFailure;
    }
    // Reached only for a result outside the listed cases.
    return ExitFailure;
}

int cmdErase(CliArgs& args)
{
    bool force = false;
    for (const QString& a : args.args) {
        if (a == QLatin1String("--force")) {
            force = true;
        } else {
            printError(QStringLiteral("usage: erase [--force]"));
            return ExitUsage;
        }
    }
    auto tool = openTool(args);
    if (!tool)
        return ExitFailure;
    const QString serial = toolSerial(*tool);
    // Without --force, erasing needs a serial, an open archive and zero unarchived cycles. A
    // negative count means the listing failed.
    if (!force) {
        if (serial.isEmpty() || !tool->archive) {
            printError(QStringLiteral("without the archive nothing shows that the cycles are kept; not erased "
                                      "(--force erases anyway)"));
            return ExitFailure;
        }
        const int missing = Sync::countUnarchived(*tool->link, *tool->archive, serial);
        if (missing < 0) {
            printError(QStringLiteral("the tool's cycles could not be listed; not erased"));
            return ExitFailure;
        }
        if (missing > 0) {
            printError(QStringLiteral("%1 cycles of %2 are not in the archive; run 'sync' first (--force erases anyway)")
                           .arg(missing)
                           .arg(serial));
            return ExitFailure;
        }
    }
    if (!tool->link->CmdFormatStore()) {
        printError(QStringLiteral("the tool did not erase its data card"));
        return ExitFailure;
    }
    // After --force without an archive or serial there is no count to report, so only "erased" is
    // printed.
    if (tool->archive && !serial.isEmpty())
        std::printf("erased; the archive holds %lld cycles of %s\n",
                    static_cast<long long>(tool->archive->cycleCount(serial)), qPrintable(serial));
    else
        std::printf("erased\n");
    return ExitOk;
}

namespace {

int archiveTools(ArchiveStore& store)
{
    const auto tools = store.tools();
    // Failure is read from lastError after tools(), since the call itself returns a list in either
    // case.
    if (store.lastError() != ArchiveError::None) {
        printError(storeFailure(store));
        return ExitFailure;
    }
    for (const ArchiveTool& t : tools)
        std::printf("%s\t%s\t%s\t%lld\n", qPrintable(t.serial), qPrintable(t.type),
                    qPrintable(t.lastSeen.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"))),
                    static_cast<long long>(t.cycles));
    return ExitOk;
}

struct Range {
    QDate from, to;
};

// --from/--to out of args (removed from it); false on a malformed date.
bool takeRange(QStringList& args, Range& range)
{
    // i advances only when nothing was removed, because remove(i, 2) moves the next argument into
    // slot i. A --from or --to without a value stays in args for the subcommand's own checks to
    // reject. A repeated option keeps the last date.
    for (int i = 0; i < args.size();) {
        const QString& a = args[i];
        if ((a == QLatin1String("--from") || a == QLatin1String("--to")) && i + 1 < args.size()) {
            const auto d = parseDate(args[i + 1]);
            if (!d)
                return false;
            (a == QLatin1String("--from") ? range.from : range.to) = *d;
            args.remove(i, 2);
        } else {
            ++i;
        }
    }
    return true;
}

int archiveLs(ArchiveStore& store, const QString& serial, const Range& r)
{
    // Lines are collected and written once they pass 64 KiB, so a large archive is never held as
    // one string. The final write runs before the error check, so rows read before a failure still
    // reach stdout.
    QByteArray out;
    const bool ok = store.forEachCycle(serial, r.from, r.to, false, [&](const ArchivedCycle& c, const QByteArray&) {
        out += (c.day + QLatin1Char('\t') + c.name + QLatin1Char('\t') +
                c.recorded.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")) + QLatin1Char('\t') + c.verdict + QLatin1Char('\n'))
                   .toUtf8();
        if (out.size() > (1 << 16)) {
            std::fwrite(out.constData(), 1, static_cast<std::size_t>(out.size()), stdout);
            out.clear();
        }
        return true;
    });
    std::fwrite(out.constData(), 1, static_cast<std::size_t>(out.size()), stdout);
    if (!ok) {
        printError(storeFailure(store));
        return ExitFailure;
    }
    return ExitOk;
}

}  // namespace

int cmdArchive(CliArgs& args)
{
    const char* const usageText =
        "usage: archive tools | ls SERIAL [--from DATE] [--to DATE]\n"
        "       archive export SERIAL [--from DATE] [--to DATE] --csv OUT.csv [--samples DIR] [--locale N]\n"
        "       archive import DIR --serial SERIAL   (DATE: YYYYMMDD or YYYY-MM-DD)\n"
        "       archive trend SERIAL [--lang N] [--png OUT.png]\n"
        "       archive copy FROM TO [--quiet]   (FROM, TO: an archive file or a postgresql:// URL)";
    const auto usageError = [&] {
        printError(QString::fromLatin1(usageText));
        return ExitUsage;
    };
    // trend and copy are dispatched before takeRange, so they get their arguments with any --from
    // and --to still in place.
    QStringList rest = args.args;
    if (rest.isEmpty())
        return usageError();
    const QString sub = rest.takeFirst();
    if (sub == QLatin1String("trend")) {
        CliArgs trend = args;
        trend.args = rest;
        return cmdArchiveTrend(trend);
    }
    if (sub == QLatin1String("copy"))
        return cmdArchiveCopy(rest);
    Range range;
    if (!takeRange(rest, range))
        return usageError();

    // tools takes no further arguments; ls takes exactly one, the serial.
    if (sub == QLatin1String("tools")) {
        if (!rest.isEmpty())
            return usageError();
        auto store = openCliArchive(args);
        return store ? archiveTools(*store) : ExitFailure;
    }
    if (sub == QLatin1String("ls")) {
        if (rest.size() != 1)
            return usageError();
        auto store = openCliArchive(args);
        return store ? archiveLs(*store, rest.front(), range) : ExitFailure;
    }
    if (sub == QLatin1String("export")) {
        QString serial, out;
        CsvOptions options;
        // Each option is accepted once, and a second --csv, --samples or --locale is a usage
        // error. The first bare word is the serial and a second one fails. --locale must be a
        // number below LanguageCount.
        for (int i = 0; i < rest.size(); ++i) {
            const QString& a = rest[i];
            const bool hasValue = i + 1 < rest.size();
            if (a == QLatin1String("--csv") && hasValue && out.isEmpty()) {
                out = rest[++i];
            } else if (a == QLatin1String("--samples") && hasValue && options.samplesDir.isEmpty()) {
                options.samplesDir = rest[++i];
            } else if (a == QLatin1String("--locale") && hasValue && !options.locale) {
                bool ok = false;
                const uint lang = rest[++i].toUInt(&ok);
                if (!ok || lang >= LanguageCount)
                    return usageError();
                options.locale = lang;
            } else if (!a.startsWith(QLatin1String("--")) && serial.isEmpty()) {
                serial = a;
            } else {
                return usageError();
            }
        }
        if (serial.isEmpty() || out.isEmpty())
            return usageError();
        auto store = openCliArchive(args);
        if (!store)
            return ExitFailure;
        const CsvResult r = exportCsv(*store, serial, range.from, range.to, out, options);
        if (!r.ok) {
            printError(oneLine(r.error));
            return ExitFailure;
        }
        std::printf("%d cycles\n", r.rows);
        return ExitOk;
    }
    if (sub == QLatin1String("import")) {
        // Accepts exactly DIR --serial SERIAL in that order, with a serial that is not blank.
        if (rest.size() != 3 || rest[1] != QLatin1String("--serial") || rest[2].trimmed().isEmpty())
            return usageError();
        auto store = openCliArchive(args);
        if (!store)
            return ExitFailure;
        const CardImportResult r = importCard(*store, rest[0], rest[2]);
        if (!r.ok) {
            // An empty r.error means the store itself failed, so the store's own error is printed.
            printError(r.error.isEmpty() ? storeFailure(*store) : oneLine(r.error));
            return ExitFailure;
        }
        std::printf("%d added, %d already archived, %lld refused\n", r.added, r.known,
                    static_cast<long long>(r.refused.size()));
        // Refused files are named on stderr, but the import still exits with ExitOk.
        for (const QString& f : r.refused)
            printError(QStringLiteral("not a cycle file: %1").arg(f));
        return ExitOk;
    }
    return usageError();
}

// archive trend SERIAL and protocol SERIAL: the early warning of a tool's degradation and the
// numbered press protocol, both from the archive alone (no tool needs to be attached).
#include "cli/Cli.h"

#include "archive/ArchiveStore.h"
#include "archive/PressProtocol.h"
#include "archive/Trend.h"
#include "archive/TrendRenderer.h"
#include "report/ReportExport.h"
#include "platform/AppPaths.h"
#include "platform/CheckedFileWriter.h"
#include "texts/Texte.h"

#include <QBuffer>
#include <QRegularExpression>
#include <cstdio>

namespace {

// usageError prints these to stderr as they stand.
const char* const TrendUsage = "usage: archive trend SERIAL [--lang N] [--png OUT.png] [--archive-db LOCATION | --app-dir DIR]";
const char* const ProtocolUsage =
    "usage: protocol SERIAL --from YYYYMMDD --to YYYYMMDD [--cycles NNNNNN,...] --customer TEXT --site TEXT\n"
    "                [--technician TEXT] [--lang N] --pdf OUT.pdf [--archive-db LOCATION | --app-dir DIR]";

// Both are ways to name the archive. openArchive uses archiveDb when it is set and ignores appDir
// then.
struct ArchiveOptions {
    QString archiveDb, appDir;
};

// Takes the options every archive command shares out of args; false on a malformed one.
bool takeArchiveOption(const QStringList& args, int& i, ArchiveOptions& o)
{
    // Matches only when a value follows, and moves i past that value. A repeated option overwrites
    // the earlier one. A trailing option with no value returns false, so the caller's "--" branch
    // reports a usage error.
    const QString& a = args[i];
    if ((a == QLatin1String("--archive-db") || a == QLatin1String("--app-dir")) && i + 1 < args.size()) {
        (a == QLatin1String("--archive-db") ? o.archiveDb : o.appDir) = args[++i];
        return true;
    }
    return false;
}

std::unique_ptr<ArchiveStore> openArchive(const ArchiveOptions& o, std::uint32_t lang)
{
    // Without --archive-db, the archive file name is resolved in the program's application
    // directory, which appDir may override.
    const QString location =
        !o.archiveDb.isEmpty() ? o.archiveDb : AppPaths::forRunningProgram(o.appDir).inAppDir(QString::fromLatin1(ArchiveFileName));
    ArchiveError error = ArchiveError::None;
    QString detail;
    auto store = ArchiveStore::open(location, &error, &detail);
    // Returns null after printing the archive error in the chosen language, with the detail in
    // parentheses when there is one.
    if (!store)
        printError(archiveErrorText(error, location, lang) + (detail.isEmpty() ? QString() : QStringLiteral(" (%1)").arg(detail)));
    return store;
}

// Accepts only an unsigned integer below LanguageCount. Text such as "-1" or "de" fails in toUInt.
// lang is left unchanged on failure.
bool parseLanguage(const QString& text, std::uint32_t& lang)
{
    bool ok = false;
    const uint v = text.toUInt(&ok);
    if (!ok || v >= LanguageCount)
        return false;
    lang = v;
    return true;
}

int usageError(const char* usage)
{
    std::fprintf(stderr, "%s\n", usage);
    return ExitUsage;
}

int cmdArchiveTrend(const QStringList& args)
{
    ArchiveOptions ao;
    std::uint32_t lang = LangEnglish;
    QString serial, png;
    for (int i = 0; i < args.size(); ++i) {
        const QString& a = args[i];
        if (takeArchiveOption(args, i, ao))
            continue;
        if (a == QLatin1String("--lang") && i + 1 < args.size()) {
            if (!parseLanguage(args[++i], lang))
                return usageError(TrendUsage);
        } else if (a == QLatin1String("--png") && i + 1 < args.size() && png.isEmpty()) {
            png = args[++i];
        } else if (a.startsWith(QLatin1String("--")) || !serial.isEmpty()) {
            return usageError(TrendUsage);
        } else {
            serial = a;
        }
    }
    if (serial.isEmpty())
        return usageError(TrendUsage);
    const auto store = openArchive(ao, lang);
    if (!store)
        return ExitFailure;
    // A serial with no tool record but with archived cycles is still reported on.
    if (!store->tool(serial) && store->cycleCount(serial) == 0) {
        printError(QStringLiteral("no tool %1 in the archive").arg(serial));
        return ExitFailure;
    }
    std::vector<TrendCycle> cycles;
    // The first output line is the serial and the number of cycles, tab-separated. Summary lines
    // follow, then each warning. All output is UTF-8.
    const ToolTrend trend = computeToolTrend(*store, serial, {}, &cycles);
    auto line = [](const QString& s) { std::printf("%s\n", s.toUtf8().constData()); };
    line(QStringLiteral("%1\t%2").arg(serial).arg(cycles.size()));
    for (const QString& s : trendSummary(trend, lang))
        line(s);
    for (const QString& w : trendWarnings(trend, lang))
        line(QStringLiteral("WARNING: ") + w);
    // The PNG is encoded in memory first, so an encoding failure writes no file at all.
    if (!png.isEmpty()) {
        const QImage image = renderTrendChart({serial, &trend, cycles, lang});
        QByteArray bytes;
        QBuffer buffer(&bytes);
        buffer.open(QIODevice::WriteOnly);
        if (!image.save(&buffer, "PNG")) {
            printError(QStringLiteral("the chart could not be encoded"));
            return ExitFailure;
        }
        if (!writeFileChecked(png, bytes)) {
            printError(fileWriteFailedText(lang, png));
            return ExitFailure;
        }
    }
    return ExitOk;
}

}  // namespace

namespace {

// The archive named before the command (--app-dir, --archive-db) counts as if named after it.
ArchiveOptions globalArchiveOptions(const CliArgs& args)
{
    ArchiveOptions o;
    o.appDir = args.appDir;
    o.archiveDb = args.archiveDb;
    return o;
}

// The global options are appended after the command's own arguments. Since a later option
// overwrites an earlier one, a global --app-dir or --archive-db wins over the same option given
// after the command.
QStringList withGlobalArchiveOptions(const CliArgs& args)
{
    QStringList a = args.args;
    const ArchiveOptions o = globalArchiveOptions(args);
    if (!o.appDir.isEmpty())
        a << QStringLiteral("--app-dir") << o.appDir;
    if (!o.archiveDb.isEmpty())
        a << QStringLiteral("--archive-db") << o.archiveDb;
    return a;
}

}  // namespace

int cmdArchiveTrend(CliArgs& args)
{
    return cmdArchiveTrend(withGlobalArchiveOptions(args));
}

int cmdProtocol(CliArgs& args)
{
    ArchiveOptions ao;
    ProtocolRequest r;
    r.languageIndex = LangEnglish;
    QString pdf;
    bool haveCustomer = false, haveSite = false;
    const QStringList a = withGlobalArchiveOptions(args);
    for (int i = 0; i < a.size(); ++i) {
        if (takeArchiveOption(a, i, ao))
            continue;
        // An option given last has no value. It then reaches the "--" branch and is a usage error.
        const bool value = i + 1 < a.size();
        const QString& o = a[i];
        if (o == QLatin1String("--from") && value) {
            // A string that is not yyyyMMdd gives an invalid date, which is rejected after the
            // loop. A repeated --from or --to keeps the last value.
            r.from = QDate::fromString(a[++i], QStringLiteral("yyyyMMdd"));
        } else if (o == QLatin1String("--to") && value) {
            r.to = QDate::fromString(a[++i], QStringLiteral("yyyyMMdd"));
        } else if (o == QLatin1String("--cycles") && value && !r.names) {
            r.names = a[++i].split(QLatin1Char(','));
            static const QRegularExpression name(QStringLiteral("^[0-9]{6}$"));
            for (const QString& n : *r.names)
                if (!name.match(n).hasMatch())
                    return usageError(ProtocolUsage);
        } else if (o == QLatin1String("--customer") && value) {
            r.customer = a[++i];
            haveCustomer = true;
        } else if (o == QLatin1String("--site") && value) {
            r.site = a[++i];
            haveSite = true;
        } else if (o == QLatin1String("--technician") && value) {
            r.technician = a[++i];
        } else if (o == QLatin1String("--lang") && value) {
            if (!parseLanguage(a[++i], r.languageIndex))
                return usageError(ProtocolUsage);
        } else if (o == QLatin1String("--pdf") && value) {
            pdf = a[++i];
        } else if (o.startsWith(QLatin1String("--")) || !r.serial.isEmpty()) {
            return usageError(ProtocolUsage);
        } else {
            r.serial = o;
        }
    }
    // from and to may be the same day. An empty --customer or --site still counts as given,
    // because only the flags are checked.
    if (r.serial.isEmpty() || !r.from.isValid() || !r.to.isValid() || r.to < r.from || !haveCustomer || !haveSite ||
        pdf.isEmpty())
        return usageError(ProtocolUsage);

    const auto store = openArchive(ao, r.languageIndex);
    if (!store)
        return ExitFailure;
    ProtocolError error = ProtocolError::None;
    // On null, NoCycles gets its own message. Any other error is read from the store.
    auto content = gatherProtocol(*store, r, &error);
    if (!content) {
        printError(error == ProtocolError::NoCycles ? QStringLiteral("no archived cycles of %1 in that range").arg(r.serial)
                                                    : archiveErrorText(store->lastError(), store->location(), r.languageIndex));
        return ExitFailure;
    }
    // The number is taken only for a protocol with cycles; it stays taken even if the PDF then
    // cannot be written, as a protocol number once issued must never be issued twice.
    if (!numberProtocol(*store, *content, QDateTime::currentDateTime())) {
        printError(archiveErrorText(store->lastError(), store->location(), r.languageIndex));
        return ExitFailure;
    }
    const auto report = makeProtocolReport(*content);
    if (!report) {
        printError(QStringLiteral("the protocol template is missing"));
        return ExitFailure;
    }
    const report::PreparedReport prepared = report->prepare();
    const report::ReportExportResult result = report::exportReportPdf(prepared, pdf, protocolFileName(*content));
    if (!result.ok) {
        printError(result.error);
        return ExitFailure;
    }
    // On success stdout gets the issued protocol number and the PDF path, tab-separated, e.g.
    // "17\tout.pdf".
    std::printf("%d\t%s\n", content->protocol.number, pdf.toLocal8Bit().constData());
    return ExitOk;
}

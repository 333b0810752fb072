// report: the single-cycle or the multi-cycle report of cycles on the tool, written as PDF or as
// JPEG pages through the same engine and templates as the preview, so that a script can make a
// press protocol.
#include "cli/Cli.h"

#include "texts/Texte.h"
#include "curves/ChartSnapshot.h"
#include "curves/CycleArchive.h"
#include "curves/CycleChart.h"
#include "curves/MeasuredData.h"
#include "curves/MultiCycleReport.h"
#include "curves/PrintPicture.h"
#include "report/ReportExport.h"
#include "curves/SingleCycleReport.h"
#include "archive/ArchiveRecorder.h"
#include "archive/ArchiveStore.h"
#include "link/Usbhidinterface.h"
#include "platform/Clock.h"
#include "sim/SimHidPlatform.h"
#include "params/ParameterBlock.h"
#include "status/ToolInfoBlock.h"

#include <QRegularExpression>
#include <cstdio>

namespace {
const char* const Usage =
    "usage: report [--lang N] [--comment TEXT] (--pdf OUT.pdf | --jpeg OUT.jpg) [YYYYMMDD\\NNNNNN]\n"
    "       report --day YYYYMMDD [--cycles NNNNNN,NNNNNN,...] [--lang N] (--pdf OUT.pdf | --jpeg OUT.jpg)\n"
    "       report --archive SERIAL ...   either report from the PC's archive, without a tool";

// Text ids of the captions the reports show.
namespace Txt {
// Ids passed to LangText together with the report's language.
constexpr int Arbeitskurve = 18, Kommentar = 19;
constexpr int SerialCaption = 5, VersionCaption = 6, WarrantyCaption = 7, ServiceCaption = 8;
constexpr int CounterCaption = 23, DateCaption = 24, MotorTimeCaption = 25, TemperatureCaption = 26,
              VoltageCaption = 27, RevolutionCaption = 28, ErrorCaption = 29, WarningCaption = 30,
              WorkValueCaption = 31;
}  // namespace Txt

// The fields decide the report. A valid day gives the multi-cycle report, otherwise the
// single-cycle one. A non-empty archiveSerial reads from the archive instead of the tool.
struct ReportOptions {
    std::uint32_t language = LangGerman;
    QStringList comment;
    bool pdf = false;
    QString out;
    QString path;                    // single-cycle: the cycle, empty for the most recent one
    QDate day;                       // multi-cycle when valid
    // Set only by --cycles: the six-digit names used in place of the day's listing.
    std::optional<QStringList> cycles;
    QString archiveSerial;           // non-empty: the cycles come from the archive
};

// Each option may be given once: a repeat fails its guard, reaches the "--" branch and is
// rejected. Any malformed value or forbidden combination returns nullopt.
std::optional<ReportOptions> parse(const QStringList& args)
{
    ReportOptions o;
    bool haveComment = false, haveDay = false;
    QStringList positional;
    for (int i = 0; i < args.size(); ++i) {
        const QString& a = args[i];
        const bool hasValue = i + 1 < args.size();
        if (a == "--lang" && hasValue) {
            bool ok = false;
            const uint lang = args[++i].toUInt(&ok);
            if (!ok || lang >= LanguageCount)
                return std::nullopt;
            o.language = lang;
        } else if (a == "--comment" && hasValue && !haveComment) {
            haveComment = true;
            // The comment memo holds at most ten lines.
            o.comment = args[++i].split(QLatin1Char('\n')).mid(0, PrintInfoMaxLines);
        } else if ((a == "--pdf" || a == "--jpeg") && hasValue && o.out.isEmpty()) {
            o.pdf = a == "--pdf";
            o.out = args[++i];
            if (o.out.isEmpty())
                return std::nullopt;
        } else if (a == "--day" && hasValue && !haveDay) {
            haveDay = true;
            o.day = QDate::fromString(args[++i], QStringLiteral("yyyyMMdd"));
            if (!o.day.isValid())
                return std::nullopt;
        } else if (a == "--cycles" && hasValue && !o.cycles) {
            o.cycles = args[++i].split(QLatin1Char(','));
            static const QRegularExpression name(QStringLiteral("^[0-9]{6}$"));
            for (const QString& c : *o.cycles)
                if (!name.match(c).hasMatch())
                    return std::nullopt;
        } else if (a == "--archive" && hasValue && o.archiveSerial.isEmpty()) {
            o.archiveSerial = args[++i];
            if (o.archiveSerial.isEmpty())
                return std::nullopt;
        } else if (a.startsWith("--")) {
            return std::nullopt;
        } else {
            positional << a;
        }
    }
    // Every report needs an output, and at most one positional argument, the cycle path.
    if (o.out.isEmpty() || positional.size() > 1)
        return std::nullopt;
    // A day report accepts neither a comment nor a cycle path.
    if (haveDay) {
        if (haveComment || !positional.isEmpty())
            return std::nullopt;
        return o;
    }
    // --cycles is only valid together with --day.
    if (o.cycles)
        return std::nullopt;
    if (!positional.isEmpty()) {
        // Eight digits, a backslash, six digits. The doubled escaping in the source becomes a
        // single literal backslash in the pattern.
        static const QRegularExpression path(QStringLiteral("^[0-9]{8}\\\\[0-9]{6}$"));
        if (!path.match(positional.front()).hasMatch())
            return std::nullopt;
        o.path = positional.front();
    }
    return o;
}

// The title is text 0 in the chosen language, with the build's version in parentheses when one is
// compiled in.
QString windowTitle(std::uint32_t lang)
{
    const QString version = QStringLiteral(PRESSDIAG_VERSION_TEXT);
    return version.isEmpty() ? LangText(lang, 0) : QStringLiteral("%1 (%2)").arg(LangText(lang, 0), version);
}

// stopped: why the pages stopped coming, when they did (said instead of the export's own error).
int write(const report::PageStream& pages, const ReportOptions& o, const QString& title, const QString* stopped = nullptr)
{
    // Both formats export the same page stream; only the PDF export takes the title.
    const report::ReportExportResult r =
        o.pdf ? report::exportReportPdf(pages, o.out, title) : report::exportReportJpeg(pages, o.out);
    if (!r.ok) {
        // When the page source has recorded why it stopped, that reason is printed in place of the
        // export's own error.
        printError(stopped && !stopped->isEmpty() ? *stopped : r.error);
        return ExitFailure;
    }
    // On success the written files are printed on one line, separated by spaces, for a script to
    // pick up.
    std::printf("%s\n", r.files.join(QLatin1Char(' ')).toLocal8Bit().constData());
    if (!r.removed.isEmpty()) {
        // stdout is flushed before the stderr note, so the two come out in order when both go to
        // one terminal.
        std::fflush(stdout);
        printError(QStringLiteral("removed the pages of an earlier, longer export: %1").arg(r.removed.join(QLatin1Char(' '))));
    }
    return ExitOk;
}

// What the single-cycle report shows of the tool besides the cycle, and where the cycle comes from.
struct ToolFacts {
    ToolInfoBlock info;
    ParameterBlock block;
    WarrantyFields warranty;
    QString path;
    // Fills the buffer from a cycle path and returns the number of bytes read, 0 when nothing
    // could be read. The tool and the archive each supply their own reader.
    std::function<int(const QString&, std::span<std::uint8_t>)> readFile;
    QString source;  // "the tool" / "the archive", for messages
};

int singleCycleReport(const ToolFacts& facts, const ReportOptions& o);
MultiCycleReport::FileSource archiveFileSource(ArchiveStore& archive, const QString& serial);

// Gathers the status, the parameter block and the warranty from the tool, picks the cycle, and
// hands everything to singleCycleReport.
int singleCycle(TUsbHidInterface& link, const ReportOptions& o)
{
    // The status values come from the tool as loading it fills the status page.
    Payload raw{};
    if (!link.CmdGetInfo(raw)) {
        printError(QStringLiteral("the tool did not answer the status request"));
        return ExitFailure;
    }
    const ToolInfoBlock info = ToolInfoBlock::decode(raw);
    const std::optional<ParameterBlock> block = readParameterPages(link);
    if (!block) {
        printError(QStringLiteral("the parameter block could not be read"));
        return ExitFailure;
    }
    WarrantyFields warranty;
    // A failed warranty read is not fatal: the fields are reset to their defaults and passed on as
    // they are.
    if (!link.CmdGetWarranty(warranty.day, warranty.month, warranty.year, warranty.hour, warranty.minute))
        warranty = {};
    QString path = o.path;
    if (path.isEmpty()) {
        // With no path asked for, the most recent cycle is used, which needs at least one recorded
        // cycle.
        if (info.CycleCount == 0) {
            printError(QStringLiteral("the tool has recorded no cycle yet"));
            return ExitFailure;
        }
        path = latestCyclePath(info);
    }
    ToolFacts facts{info, *block, warranty, path,
                    [&link](const QString& p, std::span<std::uint8_t> buffer) {
                        // The link is checked on every read, and a dropped link yields 0 bytes,
                        // which is reported as an unreadable cycle.
                        return link.Connected ? link.ReadToolFile(p, buffer) : 0;
                    },
                    QStringLiteral("the tool")};
    return singleCycleReport(facts, o);
}

int singleCycleReport(const ToolFacts& facts, const ReportOptions& o)
{
    const std::uint32_t lang = o.language;
    const ToolInfoBlock& info = facts.info;
    const ParameterBlock* block = &facts.block;
    const WarrantyFields& warranty = facts.warranty;
    const QString& path = facts.path;
    // Drawn on white at the form size of the single-cycle print image.
    QImage picture(chartImageInfo(ChartImage::PrintImgSingle).formSize, QImage::Format_RGB32);
    picture.fill(Qt::white);
    ChartState chart;
    CycleBuffer buffer{};
    const int bytesRead = facts.readFile(path, buffer);
    DrawResult drawn;
    // Only a read at least as long as the header is drawn. The message below uses the same
    // comparison to tell a short read from a bad header.
    if (bytesRead >= static_cast<int>(CycleHeaderSize))
        drawn = drawCycle(picture, ChartImage::PrintImgSingle, buffer, static_cast<std::size_t>(bytesRead), chart);
    if (drawn.outcome != DrawOutcome::Drawn) {
        printError(bytesRead < static_cast<int>(CycleHeaderSize)
                       ? QStringLiteral("could not read the cycle '%1' from %2").arg(path, facts.source)
                       : QStringLiteral("'%1' is not a valid cycle file").arg(path));
        return ExitFailure;
    }
    const MeasuredData m = MeasuredData::from(*drawn.file, lang);
    using F = ChartSnapshot::Field;
    using L = MeasuredData::Label;
    ChartSnapshot s;
    const auto text = [lang](int id) { return LangText(lang, id); };
    // Each caption is paired with its value. Captions are in the report language. Values come from
    // the cycle's measured data, the parameter block, the warranty and the service counter.
    const std::pair<F, QString> fields[] = {
        {F::Title, text(Txt::Arbeitskurve)},
        {F::CounterCaption, text(Txt::CounterCaption)},         {F::CounterValue, m[L::Index]},
        {F::DateCaption, text(Txt::DateCaption)},               {F::DateValue, m[L::Datum]},
        {F::MotorTimeCaption, text(Txt::MotorTimeCaption)},     {F::MotorTimeValue, m[L::BsMotor]},
        {F::TemperatureCaption, text(Txt::TemperatureCaption)}, {F::TemperatureValue, m[L::Temperatur]},
        {F::VoltageCaption, text(Txt::VoltageCaption)},         {F::VoltageValue, m[L::Akkuspannung]},
        {F::RevolutionCaption, text(Txt::RevolutionCaption)},   {F::RevolutionValue, m[L::Abschaltdrehzahl]},
        {F::ErrorCaption, text(Txt::ErrorCaption)},             {F::ErrorValue, m[L::ErrorCode]},
        {F::WarningCaption, text(Txt::WarningCaption)},         {F::WarningValue, m[L::WarnCode]},
        {F::SerialCaption, text(Txt::SerialCaption)},           {F::SerialValue, parameterText(block->MaschNr)},
        {F::VersionCaption, text(Txt::VersionCaption)},         {F::VersionValue, parameterText(block->Text)},
        {F::WarrantyCaption, text(Txt::WarrantyCaption)},
        {F::WarrantyValue, warrantyStatusText(warranty, block->StartGarantie, info.CycleCount)},
        {F::ServiceCaption, text(Txt::ServiceCaption)},
        {F::ServiceValue, serviceCountText(info.ServiceCount, lang)},
        // A script that asks for a report has prepared its output: the comment has its caption.
        {F::CommentCaption, text(Txt::Kommentar)},
    };
    for (const auto& [field, value] : fields)
        s.set(field, value);

    // The cycle is judged from the drawn file and its highest sample; the prepared report then
    // streams its pages to write().
    const SingleCycleReportData data{windowTitle(lang), o.comment, picture,
                                     judgeCycle(*drawn.file, drawn.highestSample), lang};
    const report::PreparedReport prepared = frxPrintSingle(s, data)->prepare();
    return write(report::pageStream(prepared), o, windowTitle(lang));
}

int multiCycle(TUsbHidInterface& link, const ReportOptions& o, ArchiveStore* archive = nullptr)
{
    // Names come from --cycles, else from the archive, else from the tool's listing of the day.
    // Each name becomes a day path that the report reads during its first pass.
    QStringList names;
    if (o.cycles) {
        names = *o.cycles;
    } else if (archive) {
        for (const ArchivedCycle& c : archive->cycles(o.archiveSerial, o.day, o.day))
            if (names.isEmpty() || names.back() != c.name)
                names << c.name;
    } else {
        const CycleListing listing = listCycles(link, o.day);
        // A listing cut off at MaxCyclesPerDay would give an incomplete report, so it is refused
        // outright.
        if (listing.cut) {
            printError(QStringLiteral("the tool names more files in the day than a day folder holds (over %1); "
                                      "no report of a listing that is cut off")
                           .arg(MaxCyclesPerDay));
            return ExitFailure;
        }
        names = listing.names;
    }
    QStringList paths;
    for (const QString& n : names)
        paths << cyclePath(o.day, n);
    ReportValues values;
    QImage picture;
    ChartState chart;
    MultiCycleReport report(link, values, {picture, chart});
    // With an archive the cycles are read through the archive instead of the link.
    if (archive)
        report.setFileSource(archiveFileSource(*archive, o.archiveSerial));
    report.setReportPaths(paths);
    const auto text = [&o](int id) { return LangText(o.language, id); };
    report.setCaptions({windowTitle(o.language), text(Txt::MotorTimeCaption), text(Txt::VoltageCaption),
                        text(Txt::RevolutionCaption), text(Txt::WorkValueCaption), text(TextId::ReportCycleUnreadMark),
                        text(TextId::ReportCycleDamagedMark), o.language});
    // Page by page: each page is drawn, written and forgotten before the next is laid out, so a day
    // of thousands of cycles needs the memory of one page.
    const std::unique_ptr<report::Report> engine = report.makeReport();
    // The cycles are read in the first pass; what cannot be read fails the command before a file
    // is replaced.
    QString failure;
    // Checked before each page reaches the sink. Once any cycle failed, or the tool link dropped
    // when no archive is used, the stream stops and failure holds the reason for write() to print.
    // QString::arg fills the lowest-numbered marker first, so the four values land in %1 to %4
    // whatever their order in the text.
    const auto stopOnUnread = [&](const report::PreparedPage&, int, int) {
        if (report.failedReads() > 0 || (!archive && !link.Connected)) {
            failure = QStringLiteral("%1 of %2 cycles could not be read from %4: %3")
                          .arg(report.failedReads())
                          .arg(paths.size())
                          .arg(report.unreadCycles().join(QLatin1Char(' ')))
                          .arg(archive ? QStringLiteral("the archive") : QStringLiteral("the tool"));
            return false;
        }
        return true;
    };
    report::PageStream pages = engine->stream();
    const auto run = pages.run;
    // Wraps the original run so each page passes stopOnUnread before the export's sink sees it.
    // run is copied first so that the new lambda does not call itself.
    pages.run = [&](const report::PageSink& sink) {
        return run([&](const report::PreparedPage& page, int index, int count) {
            return stopOnUnread(page, index, count) && sink(page, index, count);
        });
    };
    const int result = write(pages, o, windowTitle(o.language), &failure);
    // Damaged cycles still appear in the report without a curve, so they are only noted after a
    // successful export.
    if (result == ExitOk && !report.damagedCycles().isEmpty())
        printError(QStringLiteral("cycles with an invalid header, shown without a curve: %1")
                       .arg(report.damagedCycles().join(QLatin1Char(' '))));
    return result;
}
// Reads archived cycles by their "YYYYMMDD\\NNNNNN" path: the newest version stored under the name.
MultiCycleReport::FileSource archiveFileSource(ArchiveStore& archive, const QString& serial)
{
    // The serial is copied into the reader, but the archive is held by reference and must outlive
    // every call.
    return [&archive, serial](const QString& path, std::span<std::uint8_t> buffer) {
        QString day, name;
        // A path that does not split into a day and a name reads as 0 bytes, and so does a cycle
        // the archive lacks.
        if (!ArchiveRecorder::splitCyclePath(path, day, name))
            return 0;
        const auto c = archive.cycle(serial, day, name);
        if (!c)
            return 0;
        const QByteArray bytes = archive.cycleData(c->id);
        // The copy is cut to the buffer's size; for example, a 100-byte entry read into a 64-byte
        // buffer returns 64.
        const std::size_t n = std::min<std::size_t>(static_cast<std::size_t>(bytes.size()), buffer.size());
        std::copy_n(reinterpret_cast<const std::uint8_t*>(bytes.constData()), n, buffer.begin());
        return static_cast<int>(n);
    };
}

int reportFromArchive(const CliArgs& args, const ReportOptions& o)
{
    std::unique_ptr<ArchiveStore> archive = openCliArchive(args);
    if (!archive)
        return ExitFailure;
    const QString& serial = o.archiveSerial;
    // The reports take the tool's status from its most recent snapshot, as the window showed it then.
    const std::vector<ArchiveSnapshot> snapshots = archive->snapshots(serial);
    if (o.day.isValid()) {
        // A link that is never opened: the report reads only through the archive.
        SystemClock clock;
        // Because the archive is passed on, stopOnUnread never looks at this link's state, and the
        // link is never opened.
        SimHidPlatform none(clock);
        TUsbHidInterface link(none, clock);
        return multiCycle(link, o, archive.get());
    }
    ToolFacts facts;
    if (!snapshots.empty()) {
        const ArchiveSnapshot& s = snapshots.front();
        facts.info.CycleCount = s.cycleCount;
        // The service counter is narrowed to the 16 bits ToolInfoBlock holds.
        facts.info.ServiceCount = static_cast<std::uint16_t>(s.serviceCounter);
        ParameterBlockBytes bytes{};
        // At most ParameterBlockSize bytes are copied, and a shorter stored block leaves the rest
        // zero.
        std::copy_n(s.paramBlock.constData(), std::min<qsizetype>(s.paramBlock.size(), ParameterBlockSize), bytes.begin());
        facts.block = ParameterBlock::decode(bytes);
        const QDateTime w = QDateTime::fromString(s.warrantyStart, QStringLiteral("yyyy-MM-ddTHH:mm"));
        if (w.isValid())
            facts.warranty = {static_cast<std::uint32_t>(w.date().day()), static_cast<std::uint32_t>(w.date().month()),
                              static_cast<std::uint32_t>(w.date().year()), static_cast<std::uint32_t>(w.time().hour()),
                              static_cast<std::uint32_t>(w.time().minute())};
        else if (s.warrantyStart.isEmpty() && !s.warrantyStart.isNull())
            facts.warranty = {0, 0, 0, 0, 0};
    } else {
        // Without any snapshot only the serial number is filled in, from the command line; the
        // rest of the status keeps its defaults.
        setParameterText(facts.block.MaschNr, serial);
    }
    facts.path = o.path;
    if (facts.path.isEmpty()) {
        // The most recent cycle the archive holds.
        std::optional<ArchivedCycle> latest;
        // The latest cycle by recorded time across all days; on equal times the first one found is
        // kept.
        for (const ArchivedCycle& c : archive->cycles(serial))
            if (!latest || c.recorded > latest->recorded)
                latest = c;
        if (!latest) {
            printError(QStringLiteral("the archive holds no cycle of the tool '%1'").arg(serial));
            return ExitFailure;
        }
        // Rebuilt as "day\name", the form that archiveFileSource splits again.
        facts.path = latest->day + QLatin1Char('\\') + latest->name;
    }
    facts.readFile = archiveFileSource(*archive, serial);
    facts.source = QStringLiteral("the archive");
    return singleCycleReport(facts, o);
}
}  // namespace

int cmdReport(CliArgs& args)
{
    const auto o = parse(args.args);
    if (!o) {
        printError(QString::fromLatin1(Usage));
        return ExitUsage;
    }
    // Archive reports need no tool. Otherwise the tool is opened, and a valid day selects the
    // multi-cycle report.
    if (!o->archiveSerial.isEmpty())
        return reportFromArchive(args, *o);
    auto tool = openTool(args);
    if (!tool)
        return ExitFailure;
    return o->day.isValid() ? multiCycle(*tool->link, *o) : singleCycle(*tool->link, *o);
}

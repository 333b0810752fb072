// Values and pictures of the multi-cycle report, read from the tool once per record and report.
#include "curves/MultiCycleReport.h"

#include "curves/CycleFile.h"
#include "curves/MeasuredData.h"
#include "curves/PrintPicture.h"
#include "curves/SingleCycleReport.h"
#include "link/Usbhidinterface.h"

#include <QBuffer>
#include <QPainter>
#include <QTemporaryFile>

#include <stdexcept>

// Only references are kept: the link, the values, the picture and the chart must outlive this
// object.
MultiCycleReport::MultiCycleReport(TUsbHidInterface& link, ReportValues& values, ReportPictureTarget target)
    : link_(link), values_(values), target_(target)
{
}

void MultiCycleReport::setReportPaths(const QStringList& paths)
{
    paths_ = paths;
    values_.ReportRecord.reset();
    // One Read per path, all Pending, so each record's next visit reads from the source again.
    reads_.assign(static_cast<std::size_t>(paths_.size()), Read{});
    // The bytes of an earlier report go with their store; a new store is made when the first read
    // is stored.
    store_.reset();
    toolReads_ = 0;
    failedReads_ = 0;
}

namespace {
// A plot without bands or curve with a word across it: what a block shows for a cycle it has no
// curve of, rather than the curve of the block before.
QImage markedEmptyPlot(QSize size, const QString& mark)
{
    QImage image(size, QImage::Format_RGB32);
    PlotGeometry geometry;
    // Empty BandLimits draw no bands and, with CurveSpan 0, no vertical grid lines; the mark below
    // is centred and wrapped in the plot area that geometry gives.
    DrawChartBackground(image, ChartImage::PrintImgReport, BandLimits{}, geometry);
    QPainter p(&image);
    p.setFont(chartCanvasFont());
    p.setPen(Qt::black);
    p.drawText(QRect(QPoint(geometry.PlotLeft, geometry.PlotTop), QPoint(geometry.PlotRight, geometry.PlotBottom)),
               Qt::AlignCenter | Qt::TextWordWrap, mark);
    return image;
}
}  // namespace

bool MultiCycleReport::store(Read& read, std::span<const std::uint8_t> bytes)
{
    // A temporary file is tried first; where it cannot be opened, the bytes go to a QBuffer in
    // memory.
    if (!store_) {
        auto file = std::make_unique<QTemporaryFile>();
        if (file->open())
            store_ = std::move(file);
        else
            store_ = std::make_unique<QBuffer>();
        // An opened temporary file passes this test; the QBuffer is opened here for reading and
        // writing.
        if (!store_->isOpen() && !store_->open(QIODevice::ReadWrite))
            return false;
    }
    // Each read is appended: a first file of 1000 bytes lies at offset 0, the next one at offset
    // 1000.
    read.offset = store_->size();
    // The size fits 16 bits because takeRecord caps it at CycleFileMaxSize, 4960.
    read.size = static_cast<std::uint16_t>(bytes.size());
    const auto n = static_cast<qint64>(bytes.size());
    // Both a failed seek and a short write return false, and the caller then leaves the record
    // Unread.
    return store_->seek(read.offset) && store_->write(reinterpret_cast<const char*>(bytes.data()), n) == n;
}

bool MultiCycleReport::load(const Read& read, CycleBuffer& buffer)
{
    // This fails without a store, for a size larger than the buffer, and on a short read; the
    // caller then treats the record as Unread.
    return store_ && read.size <= buffer.size() && store_->seek(read.offset) &&
           store_->read(reinterpret_cast<char*>(buffer.data()), read.size) == read.size;
}

void MultiCycleReport::markUnread(int recNo)
{
    // The requested number with the mark, nothing of another cycle.
    values_.ReportCounter = paths_[recNo].section(QLatin1Char('\\'), -1);
    values_.ReportDate = captions_.unreadMark;
    values_.ReportMotorTime.clear();
    values_.ReportRevolution.clear();
    values_.ReportWorkValue.clear();
    values_.ReportVoltage.clear();
    // Without a verdict, the verdict's caption, its word and the fill of its mark all stay empty.
    values_.ReportVerdict.reset();
    // The picture is replaced so that the block does not show the previous record's curve.
    target_.picture = markedEmptyPlot(chartImageInfo(ChartImage::PrintImgReport).formSize, captions_.unreadMark);
    if (onPictureDrawn)
        onPictureDrawn();
}

void MultiCycleReport::takeRecord(int recNo)
{
    // The record is noted first, also when it is out of range, so that later names for the same
    // record do not call this again.
    values_.ReportRecord = recNo;
    // The title is printed while the data set stands on record 0, also when nothing is selected:
    // a record without a path reads nothing.
    if (recNo < 0 || recNo >= paths_.size())
        return;
    Read& read = reads_[static_cast<std::size_t>(recNo)];
    CycleBuffer buffer{};
    std::size_t size = 0;
    if (read.state == CycleRead::Pending) {
        // The tool's files do not change while a report is prepared, so one read serves both passes.
        read.state = CycleRead::Unread;
        // A file source wins over the link; with neither, nothing is read and nothing is counted
        // as a tool read.
        if (source_ || link_.Connected) {
            const int n = source_ ? source_(paths_[recNo], buffer) : link_.ReadToolFile(paths_[recNo], buffer);
            ++toolReads_;
            // Zero or negative counts become 0, and larger ones are cut to CycleFileMaxSize: a
            // count of 5000 keeps 4960 bytes.
            size = n > 0 ? std::min<std::size_t>(static_cast<std::size_t>(n), CycleFileMaxSize) : 0;
            // The header is checked only once at least 64 bytes have been stored; a store that
            // fails leaves the record Unread although its bytes were read.
            if (size >= CycleHeaderSize && store(read, std::span(buffer).first(size)))
                read.state = CycleFile::headerValid(std::span(buffer).first(size)) ? CycleRead::Good : CycleRead::Damaged;
        }
        if (read.state == CycleRead::Unread)
            ++failedReads_;
    } else if (read.state != CycleRead::Unread) {
        if (!load(read, buffer))
            read.state = CycleRead::Unread;
        // If the load failed, the state is now Unread and the size is not used.
        size = read.size;
    }
    if (read.state == CycleRead::Unread) {
        markUnread(recNo);
        return;
    }

    // The header's values also where its signature is wrong, as the report always showed them.
    const std::optional<CycleFile> f = CycleFile::decodeHeader(std::span(buffer).first(size));
    // This fails only for fewer than 64 bytes, which no Good or Damaged record has.
    if (!f)
        return;
    values_.ReportDate = formatCycleDate(*f);
    // The counter is padded with zeros to six digits: 1234 becomes "001234".
    values_.ReportCounter = QStringLiteral("%1").arg(f->CycleCounter, 6, 10, QLatin1Char('0'));
    values_.ReportMotorTime = formatCycleMotorTime(f->MotorTimeMs);
    values_.ReportRevolution = formatRevolution(f->RevolutionTimeMs);
    // A work value of 85 is shown as "85%".
    values_.ReportWorkValue = QStringLiteral("%1%").arg(f->SwitchOffWorkValue);
    values_.ReportVoltage = formatVoltage10(f->BatteryVoltage10);
    // A damaged cycle is not judged by the values of its header.
    values_.ReportVerdict = Verdict::Unknown;

    const QSize formSize = chartImageInfo(ChartImage::PrintImgReport).formSize;
    if (read.state == CycleRead::Damaged) {
        target_.picture = markedEmptyPlot(formSize, captions_.damagedMark);
    } else {
        // The current picture is reused at form size; if its size differs, its top-left part is
        // kept and the rest is white before the cycle is drawn over it.
        QImage work = target_.picture.size() == formSize ? target_.picture : resizedKeeping(target_.picture, formSize);
        const DrawResult r = drawCycle(work, ChartImage::PrintImgReport, buffer, size, target_.chart);
        // Any outcome other than Drawn shows the damaged mark and leaves the verdict Unknown.
        target_.picture = r.outcome == DrawOutcome::Drawn ? work : markedEmptyPlot(formSize, captions_.damagedMark);
        if (r.outcome == DrawOutcome::Drawn)
            values_.ReportVerdict = judgeCycle(*r.file, r.highestSample);
    }
    if (onPictureDrawn)
        onPictureDrawn();
}

CycleRead MultiCycleReport::readState(int recNo) const
{
    // An index outside the records answers Pending, the same as a record not yet visited.
    return recNo >= 0 && recNo < static_cast<int>(reads_.size()) ? reads_[static_cast<std::size_t>(recNo)].state
                                                                  : CycleRead::Pending;
}

QStringList MultiCycleReport::cyclesIn(CycleRead state) const
{
    QStringList names;
    // Records are scanned in order, so the names come in record order.
    for (std::size_t i = 0; i < reads_.size(); ++i)
        if (reads_[i].state == state)
            names << paths_[static_cast<qsizetype>(i)].section(QLatin1Char('\\'), -1);
    return names;
}

QString MultiCycleReport::frxPrintReportGetValue(int recNo, const QString& name)
{
    // The cycle is read only when the record changes; setReportPaths clears ReportRecord, so the
    // first name asked for in a report reads its record.
    if (!values_.ReportRecord || *values_.ReportRecord != recNo)
        takeRecord(recNo);
    // Names compare without regard to case, so "datum" matches "Datum".
    const auto is = [&name](const char* key) { return name.compare(QLatin1String(key), Qt::CaseInsensitive) == 0; };
    if (is("Caption")) return captions_.caption;
    if (is("Presszyklus")) return values_.ReportCounter;
    if (is("Datum")) return values_.ReportDate;
    if (is("CapBetriebsstunden")) return captions_.bsMotor;
    if (is("LblBetriebsstunden")) return values_.ReportMotorTime;
    if (is("CapAkkuspannung")) return captions_.akkuspannung;
    if (is("LblAkkuspannung")) return values_.ReportVoltage;
    if (is("CapAbschDZ")) return captions_.abschaltdrehzahl;
    if (is("LblAbschDZ")) return values_.ReportRevolution;
    if (is("CapAbschAW")) return captions_.abschaltAw;
    if (is("LblAbschAW")) return values_.ReportWorkValue;
    if (is("CapBewertung")) return verdictReportCaption(values_.ReportVerdict, captions_.languageIndex);
    if (is("LblBewertung")) return verdictReportWord(values_.ReportVerdict, captions_.languageIndex);
    // Unknown names print as this marker instead of as an empty field.
    return QStringLiteral("[ERROR]");
}

void MultiCycleReport::frxPrintReportBeforePrint(report::ReportObject& object) const
{
    // Unlike the values above, object names compare exactly, case included.
    if (object.name == QLatin1String("Picture1"))
        object.picture = target_.picture;
    else if (object.name == QLatin1String("ShpBewertung"))
        paintVerdictMark(object, values_.ReportVerdict);
}

std::unique_ptr<report::Report> MultiCycleReport::makeReport()
{
    auto t = report::builtInTemplate(QStringLiteral("frxPrintReport"));
    // A built-in template that does not load is a program error and throws.
    if (!t)
        throw std::logic_error("the template frxPrintReport does not load");
    auto r = std::make_unique<report::Report>(std::move(*t));
    // One data-set record per path; no paths give a report without records.
    r->dataSet().recordCount = static_cast<int>(paths_.size());
    report::Report* engine = r.get();
    // The engine pointer stays valid while the report that owns this callback exists; the record
    // is asked for at the time of each call.
    r->setOnGetValue([this, engine](const QString& name) { return frxPrintReportGetValue(engine->currentRecord(), name); });
    r->setOnBeforePrint([this](report::ReportObject& o) { frxPrintReportBeforePrint(o); });
    return r;
}

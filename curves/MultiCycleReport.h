// The multi-cycle report: one block per selected cycle of a day with its number, date and time,
// motor time, battery voltage, revolution speed and switch-off work value, and a small picture of
// its curve in light colours without markers, on the pages of the template frxPrintReport.
#pragma once

#include "curves/ChartRenderer.h"
#include "curves/CycleFile.h"
#include "curves/Verdict.h"
#include "report/Report.h"

#include <QIODevice>
#include <QImage>
#include <QString>
#include <QStringList>
#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <vector>

class TUsbHidInterface;

// The texts of the record last read, kept for the whole program run.
struct ReportValues {
    QString ReportCounter, ReportDate, ReportMotorTime, ReportRevolution, ReportWorkValue, ReportVoltage;
    // None for a cycle that could not be read; unknown for one whose header or curve is damaged.
    std::optional<Verdict> ReportVerdict;
    // The data-set record these belong to; none at program start and at the start of every report.
    std::optional<int> ReportRecord;
};

// The captions the report takes from the main window at the moment it runs.
struct MultiCycleCaptions {
    QString caption;           // the main window's title
    QString bsMotor;           // CapChartBsMotor
    QString akkuspannung;      // CapChartAkkuspannung
    QString abschaltdrehzahl;  // CapChartAbschaltdrehzahl
    QString abschaltAw;        // CapChartAbschaltAw
    // The marks of a block whose cycle could not be read, or whose file header is invalid.
    QString unreadMark;
    QString damagedMark;
    // The language of the verdict's caption and word.
    std::uint32_t languageIndex = 0;
};

// How a record's cycle came back from the tool.
enum class CycleRead : std::uint8_t {
    Pending,  // not asked for yet in this report
    Unread,   // no tool, or fewer than 64 bytes
    Damaged,  // a header with the wrong signature or format version
    Good,
};

// What the report draws into: the bitmap of PrintImgReport and the main window's chart state.
struct ReportPictureTarget {
    QImage& picture;
    ChartState& chart;
};

class MultiCycleReport {
public:
    // values lives for the program run; picture and chart are the main window's.
    MultiCycleReport(TUsbHidInterface& link, ReportValues& values, ReportPictureTarget target);

    // One path per selected cycle, in list order; forgets ReportRecord and what an earlier report read.
    void setReportPaths(const QStringList& paths);
    const QStringList& reportPaths() const { return paths_; }
    void setCaptions(const MultiCycleCaptions& captions) { captions_ = captions; }

    // The report's OnGetValue for the data set's current record recNo: on a new record the cycle
    // is read (once per report: the second pass takes what the first read) and the values and the
    // picture follow it; then the name is answered, "[ERROR]" for names the report does not know.
    QString frxPrintReportGetValue(int recNo, const QString& name);
    // The object named "Picture1" (exactly) gets the bitmap of PrintImgReport, "ShpBewertung" the
    // colour of the record's verdict.
    void frxPrintReportBeforePrint(report::ReportObject& object) const;

    // frxPrintReport over DsPrintReport with one record per path, both callbacks bound. The report
    // refers to this object, which must outlive it.
    std::unique_ptr<report::Report> makeReport();

    // How many files were read from the tool since the paths were set.
    int toolReads() const { return toolReads_; }
    // How many records could not be read (no tool, or fewer than 64 bytes).
    int failedReads() const { return failedReads_; }
    // The cycle names (the paths' last part) of the records that could not be read, and of those
    // whose header is invalid, in record order.
    QStringList unreadCycles() const { return cyclesIn(CycleRead::Unread); }
    QStringList damagedCycles() const { return cyclesIn(CycleRead::Damaged); }
    CycleRead readState(int recNo) const;
    // Called whenever the picture was drawn (the main window shows it and enables its buttons).
    std::function<void()> onPictureDrawn;
    // Where the cycles come from instead of the tool (the PC's archive): given the path as set and
    // the buffer, the byte count, 0 when there is no such cycle.
    using FileSource = std::function<int(const QString& path, std::span<std::uint8_t> buffer)>;
    void setFileSource(FileSource source) { source_ = std::move(source); }

private:
    // Where a record's bytes lie in the store.
    struct Read {
        CycleRead state = CycleRead::Pending;
        std::uint16_t size = 0;
        qint64 offset = 0;
    };
    void takeRecord(int recNo);
    void markUnread(int recNo);
    QStringList cyclesIn(CycleRead state) const;
    bool store(Read& read, std::span<const std::uint8_t> bytes);
    bool load(const Read& read, CycleBuffer& buffer);

    TUsbHidInterface& link_;
    FileSource source_;
    ReportValues& values_;
    ReportPictureTarget target_;
    QStringList paths_;
    MultiCycleCaptions captions_;
    std::vector<Read> reads_;  // per record, what its first visit read
    // The bytes read, for the second pass and the pictures: on disk, so that a report of
    // thousands of cycles does not hold them all in memory (in memory where no file can be made).
    std::unique_ptr<QIODevice> store_;
    int toolReads_ = 0;
    int failedReads_ = 0;
};

// The single-cycle report: the chart of the current cycle in strong colours with the measured data
// and status values of the moment, and the user's comment, on one page of the template
// frxPrintSingle.
#pragma once

#include "curves/ChartSnapshot.h"
#include "curves/Verdict.h"
#include "report/Report.h"

#include <QImage>
#include <QString>
#include <QStringList>
#include <cstdint>
#include <memory>
#include <optional>

// What the report shows besides the snapshot: the main window's title, the comment memo's lines
// and the bitmap of PrintImgSingle; the verdict of the cycle charted, in the window's language
// (none: the verdict row stays empty).
struct SingleCycleReportData {
    QString pageCaption;
    QStringList commentLines;
    QImage picture;
    std::optional<Verdict> verdict;
    std::uint32_t languageIndex = 0;
};

// The answer for a bracketed name of the template, compared without regard to case;
// "!!!Nicht definiert!!!" for names the report does not know.
QString frxPrintSingleGetValue(const QString& name, const ChartSnapshot& snapshot, const SingleCycleReportData& data);
// The object named "Picture" (exactly) gets the bitmap of PrintImgSingle and "ShpBewertung" the
// verdict's colour; others stay as they are.
void frxPrintSingleBeforePrint(report::ReportObject& object, const SingleCycleReportData& data);
// The verdict's caption and word for the template's CapBewertung and LblBewertung (empty without
// a verdict), and the fill of its mark ShpBewertung (none without a verdict).
QString verdictReportCaption(const std::optional<Verdict>& verdict, std::uint32_t languageIndex);
QString verdictReportWord(const std::optional<Verdict>& verdict, std::uint32_t languageIndex);
void paintVerdictMark(report::ReportObject& object, const std::optional<Verdict>& verdict);

// The report with its data set DsPrintSingle at one record and both callbacks bound. The snapshot
// and data must outlive the report.
std::unique_ptr<report::Report> frxPrintSingle(const ChartSnapshot& snapshot, const SingleCycleReportData& data);

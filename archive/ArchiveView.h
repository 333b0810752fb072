// What the archive page shows, formed without widgets: the lines of its tables and lists, the
// verdict marks, an archived cycle drawn by the chart's own renderer, and the values the
// single-cycle report takes from an archived cycle instead of the window's labels.
#pragma once

#include "archive/ArchiveStore.h"
#include "archive/Verdict.h"
#include "curves/ChartRenderer.h"
#include "curves/ChartSnapshot.h"

#include <QByteArray>
#include <QColor>
#include <QDate>
#include <QImage>
#include <QString>
#include <QStringList>
#include <array>
#include <cstdint>
#include <optional>
#include <vector>

// The verdict the archive stored for a cycle (its CSV word); a word it does not know is Unknown.
Verdict storedVerdict(const ArchivedCycle& cycle);

// One row of the tools table: serial, type, last seen ("dd.MM.yyyy HH:mm"), cycles archived.
std::array<QString, 4> toolRow(const ArchiveTool& tool);
// One row of the service history: taken, cycle count, operating time, service counter, warranty
// start, errors, warnings, battery voltage, temperature.
std::array<QString, 9> snapshotRow(const ArchiveSnapshot& snapshot, std::uint32_t languageIndex);
// A line of the cycle list: the cycle's file name (its number) and its time, "NNNNNN   HH:mm:ss";
// the verdict goes beside it as a coloured mark.
QString cycleLine(const ArchivedCycle& cycle);
// The days of the month that hold archived cycles, for the calendar's marks.
std::vector<QDate> markedDays(const std::vector<ArchiveDay>& days);

// Draws an archived cycle file into image as the chart page draws one read from the tool: the
// same renderer on the same bytes. A file longer than the tool's largest, shorter than its header
// or with an invalid header draws nothing and leaves image and state alone.
DrawResult drawArchivedCycle(const QByteArray& bytes, QImage& image, ChartImage target, ChartState& state);

// What the tool's status page showed when the snapshot was taken, for the report's header rows.
struct ArchivedToolFacts {
    QString serial, version, warrantyStart, serviceCounter;
};
ArchivedToolFacts toolFacts(const ArchiveTool& tool, const std::optional<ArchiveSnapshot>& latest);

// The snapshot the print picture and the single-cycle report take from the chart page, formed from
// an archived cycle: the chart page's captions in the language, the cycle's measured data, the
// tool's facts from the archive.
ChartSnapshot archivedChartSnapshot(const CycleFile& file, const ArchivedToolFacts& tool, std::uint32_t languageIndex);

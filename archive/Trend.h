// Early warning for a tool that degrades: exponentially weighted moving averages of the time each
// press takes to reach switch-off and of the motor's revolution time, against a reference taken
// from the tool's first good cycles (or its first good cycles after its last service).
#pragma once

#include "archive/Verdict.h"

#include <QDateTime>
#include <QString>
#include <cstdint>
#include <optional>
#include <span>
#include <vector>

class ArchiveStore;

// The weight of the newest cycle, the width of the limits in standard deviations of the EWMA, and
// how many good cycles make the reference.
struct TrendSettings {
    double lambda = 0.1;
    double limitSigmas = 3.0;
    int referenceCycles = 30;
    // The spread of the reference is taken as at least this share of its mean, so that a tool
    // whose first cycles happened to be alike is not warned about for ordinary scatter.
    double minSpreadShare = 0.03;
};

// What the trend reads of one archived cycle, in recording order.
struct TrendCycle {
    std::int64_t id = 0;
    QDateTime recorded;
    Verdict verdict = Verdict::Unknown;
    int riseMs = 0;        // 0: no rise found
    int revolutionMs = 0;  // 0: not measured
};

enum class TrendState { NoReference, Within, Above, Below };

struct TrendPoint {
    std::size_t cycle;  // index into the cycles the trend was computed from
    double value;
    double ewma;
};

struct TrendSeries {
    TrendState state = TrendState::NoReference;
    double reference = 0;  // mean of the reference cycles
    double spread = 0;     // their standard deviation (at least minSpreadShare of the mean)
    double upper = 0, lower = 0;
    int referenceCount = 0;  // good cycles found for the reference (up to referenceCycles)
    // Every cycle with a value up to the reference's end, then those judged ok or check.
    std::vector<TrendPoint> points;
    std::size_t referenceEnd = 0;    // points before this index are before or in the reference
    // The last EWMA against the reference, in per cent (positive: longer).
    double lastPercent() const;
    // Whole per cent of the last EWMA beyond its reference, as the warning states it.
    int warningPercent() const;
};

enum class ServiceState { Unknown, Ok, Soon, Due };

struct ToolTrend {
    TrendSeries rise;
    TrendSeries revolution;
    ServiceState service = ServiceState::Unknown;
    int serviceCounter = -1;  // cycles to the next service as last read; -1 not read
    std::optional<QDateTime> lastService;  // the reference is taken after this moment
    bool warns() const;
};

// Cycles left at which the service is announced as soon due.
inline constexpr int ServiceSoonCycles = 500;

// One figure over cycles in recording order; value(cycle) 0 means the cycle has none. Only
// cycles recorded at or after referenceFrom (when given) and judged ok make the reference.
TrendSeries computeTrendSeries(std::span<const TrendCycle> cycles, int TrendCycle::*figure,
                               const TrendSettings& settings = {}, const std::optional<QDateTime>& referenceFrom = {});

ServiceState serviceState(int serviceCounter);

// The service moments of a tool from its snapshots (newest first, as the archive gives them):
// where the service counter went up between two readings, the tool was serviced in between.
std::optional<QDateTime> lastServiceFrom(std::span<const std::int32_t> counters, std::span<const QDateTime> taken);

// The whole trend of a tool from the archive.
// cyclesOut, when given, receives the cycles in the order the trend used them (for the chart).
ToolTrend computeToolTrend(const ArchiveStore& store, const QString& serial, const TrendSettings& settings = {},
                           std::vector<TrendCycle>* cyclesOut = nullptr);
ToolTrend computeToolTrend(std::span<const TrendCycle> cycles, int serviceCounter,
                           const std::optional<QDateTime>& lastService, const TrendSettings& settings = {});

// The warning lines (empty when the tool is within its reference), in the language.
QStringList trendWarnings(const ToolTrend& trend, std::uint32_t languageIndex);
// One line per figure and one for the service, for the command line and the report.
QStringList trendSummary(const ToolTrend& trend, std::uint32_t languageIndex, const TrendSettings& settings = {});

// The figures of one press cycle that the archive stores beside the file and the trends follow:
// computed once from the cycle file's header and samples.
#pragma once

#include "archive/Verdict.h"
#include "curves/CycleFile.h"

#include <cstdint>
#include <optional>
#include <span>

struct CurveFeatures {
    // The highest sample, on the bands' scale.
    int peak = 0;
    // From the start of the rise (as the chart marks it) to switch-off (the last highest sample);
    // empty when the curve shows no rise or the file no sample interval.
    std::optional<int> riseMs;
    // Work value gained per second over that time.
    std::optional<double> riseRate;
    // One motor revolution at switch-off; 0 = the tool did not measure it.
    int revolutionMs = 0;
    double voltage = 0.0;  // volts
    int temperature = 0;   // degrees Celsius
};

// Empty for a file shorter than its header or with a header that is not a cycle's.
std::optional<CurveFeatures> curveFeatures(std::span<const std::uint8_t> fileBytes);

// Everything the archive keeps about a cycle besides its bytes, from one decoding.
struct JudgedCycle {
    CycleFile header;
    CurveFeatures features;
    Verdict verdict = Verdict::Unknown;
};
std::optional<JudgedCycle> judgeCycleFile(std::span<const std::uint8_t> fileBytes);

// The start of the rise is found as the chart finds it, on the samples prepared as the chart
// prepares them, so the archived rise time is the one between the chart's two markers.
#include "archive/CurveFeatures.h"

#include "curves/SamplePreparation.h"

#include <algorithm>
#include <cstring>

namespace {
constexpr std::size_t First = CycleOffset::Samples;

CurveFeatures measure(const CycleFile& header, std::span<const std::uint8_t> fileBytes)
{
    CurveFeatures f;
    f.revolutionMs = header.RevolutionTimeMs;
    f.voltage = header.BatteryVoltage10 / 10.0;
    f.temperature = header.chipTemperature();

    // A file longer than the read buffer never comes from the tool; judge what fits.
    CycleBuffer buffer{};
    const std::size_t n = std::min(fileBytes.size(), CycleFileMaxSize);
    std::memcpy(buffer.data(), fileBytes.data(), n);
    const PreparedSamples prepared = prepareSamples(buffer, n, 0);
    if (!prepared.hasCurve())
        return f;

    std::size_t peakIndex = First;
    int peak = -1;
    for (std::size_t i = First; i <= prepared.end && i < buffer.size(); ++i) {
        if (buffer[i] >= peak) {
            peak = buffer[i];
            peakIndex = i;
        }
    }
    f.peak = std::max(peak, 0);

    const StartAndPeak marks = findStartAndPeak(buffer, prepared.end);
    const int peakNumber = static_cast<int>(peakIndex - First);
    if (!marks.startFound || header.SampleIntervalMs == 0 || peakNumber <= marks.startNumber)
        return f;
    const int ms = (peakNumber - marks.startNumber) * header.SampleIntervalMs;
    f.riseMs = ms;
    f.riseRate = (f.peak - marks.startValue) * 1000.0 / ms;
    return f;
}
}  // namespace

std::optional<CurveFeatures> curveFeatures(std::span<const std::uint8_t> fileBytes)
{
    const auto header = CycleFile::decode(fileBytes);
    if (!header)
        return std::nullopt;
    return measure(*header, fileBytes);
}

std::optional<JudgedCycle> judgeCycleFile(std::span<const std::uint8_t> fileBytes)
{
    const auto header = CycleFile::decode(fileBytes);
    if (!header)
        return std::nullopt;
    JudgedCycle j;
    j.header = *header;
    j.features = measure(*header, fileBytes);
    j.verdict = judgeCycle(*header, j.features.peak);
    return j;
}

// The verdict rule in one place: the cycle list, the chart, the reports, the CSV and the protocol
// all show what this says.
#include "curves/Verdict.h"

#include "texts/JudgementTexts.h"

#include <algorithm>

namespace {
// The cycle header takes the first 64 bytes; every byte after it is one sample of the curve.
constexpr std::size_t HeaderSize = 64;

// Both ends count, so green 100..150 holds peaks 100 and 150. A band whose lower bound is 0 counts
// as unset and holds no value at all.
bool within(int value, std::uint8_t from, std::uint8_t to)
{
    return from != 0 && value >= from && value <= to;
}
}  // namespace

int curvePeak(std::span<const std::uint8_t> fileBytes)
{
    // What lies past the read buffer's reach is never drawn.
    const std::size_t size = std::min(fileBytes.size(), CycleFileMaxSize);
    // A bare header (64 bytes or fewer after the cap) has no samples; returning here also keeps
    // max_element off an empty range.
    if (size <= HeaderSize)
        return 0;
    const auto samples = fileBytes.subspan(HeaderSize, size - HeaderSize);
    return *std::max_element(samples.begin(), samples.end());
}

Verdict judgeCycle(const CycleFile& header, int peak)
{
    const BandLimits& b = header.bands;
    // Error bits decide before anything else, even when no band is set.
    if (header.ErrorFlags != 0)
        return Verdict::NotOk;
    // Example: green 100..150 and yellow 80..99. Peak 120 gives Ok, or Check with a warning bit.
    // Peak 90 gives Check. Peak 160 or 50 gives NotOk.
    if (b.GreenFrom == 0 && b.YellowFrom == 0)
        return Verdict::Unknown;
    if (within(peak, b.GreenFrom, b.GreenTo))
        return header.WarningFlags != 0 ? Verdict::Check : Verdict::Ok;
    if (within(peak, b.YellowFrom, b.YellowTo))
        return Verdict::Check;
    return Verdict::NotOk;
}

Verdict judgeCycle(std::span<const std::uint8_t> fileBytes)
{
    const auto header = CycleFile::decode(fileBytes);
    // An undecodable header is Unknown, even if it carries error bits.
    if (!header)
        return Verdict::Unknown;
    return judgeCycle(*header, curvePeak(fileBytes));
}

const char* verdictCsvWord(Verdict verdict)
{
    // Unknown breaks out to the shared fallback below, which also covers any value outside the
    // four enumerators.
    switch (verdict) {
    case Verdict::Ok: return "ok";
    case Verdict::Check: return "check";
    case Verdict::NotOk: return "not ok";
    case Verdict::Unknown: break;
    }
    return "unknown";
}

std::optional<Verdict> verdictFromCsvWord(QStringView word)
{
    // The inverse of verdictCsvWord: an exact, case-sensitive match against the four words, so
    // "OK" or "" gives nullopt.
    for (Verdict v : {Verdict::Ok, Verdict::Check, Verdict::NotOk, Verdict::Unknown})
        if (word == QLatin1String(verdictCsvWord(v)))
            return v;
    return std::nullopt;
}

QString verdictText(Verdict verdict, std::uint32_t languageIndex)
{
    switch (verdict) {
    case Verdict::Ok: return judgementText(languageIndex, JudgementText::VerdictOk);
    case Verdict::Check: return judgementText(languageIndex, JudgementText::VerdictCheck);
    case Verdict::NotOk: return judgementText(languageIndex, JudgementText::VerdictNotOk);
    case Verdict::Unknown: break;
    }
    return judgementText(languageIndex, JudgementText::VerdictUnknown);
}

QColor verdictColor(Verdict verdict)
{
    switch (verdict) {
    case Verdict::Ok: return QColor(0, 150, 60);
    case Verdict::Check: return QColor(230, 150, 0);
    case Verdict::NotOk: return QColor(210, 30, 30);
    case Verdict::Unknown: break;
    }
    return QColor(140, 140, 140);
}

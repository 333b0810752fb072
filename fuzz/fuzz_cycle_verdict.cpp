// Arbitrary bytes as an archived cycle file: the verdict, the curve's figures and the verdict word
// read back from a CSV must neither crash nor read outside the bytes, and the two ways of judging
// a file must agree.
#include "archive/CurveFeatures.h"
#include "archive/Verdict.h"

#include <QString>
#include <cstddef>
#include <cstdint>
#include <algorithm>
#include <cstdlib>
#include <span>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size > 8000)
        return 0;
    const std::span<const std::uint8_t> bytes(data, size);
    const auto judged = judgeCycleFile(bytes);
    const Verdict direct = judgeCycle(bytes);
    if (judged && judged->verdict != direct)
        std::abort();
    if (!judged && direct != Verdict::Unknown)
        std::abort();
    if (judged && judged->features.riseMs && *judged->features.riseMs <= 0)
        std::abort();
    (void)curveFeatures(bytes);
    (void)verdictFromCsvWord(QString::fromLatin1(reinterpret_cast<const char*>(data), static_cast<qsizetype>(std::min<std::size_t>(size, 16))));
    return 0;
}

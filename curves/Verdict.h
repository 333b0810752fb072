// The verdict of one press cycle, judged from the cycle file alone: the curve's peak against the
// working-range bands the chart draws, and the cycle's own error and warning bits. Below the
// archive, so that the cycle reports show it as the archive and its protocol do.
#pragma once

#include "curves/CycleFile.h"

#include <QColor>
#include <QString>
#include <QStringView>
#include <cstdint>
#include <optional>
#include <span>

enum class Verdict { Ok, Check, NotOk, Unknown };

// The highest sample of the curve on the bands' scale (0 when the file has no samples). Filling
// single dropouts before drawing never raises it, so this is the peak as the chart draws it.
int curvePeak(std::span<const std::uint8_t> fileBytes);

// The rule: any error bit -> NotOk; no yellow and no green band -> Unknown; peak inside the green
// band -> Ok (Check when a warning bit is set); inside the yellow band -> Check; else NotOk.
Verdict judgeCycle(const CycleFile& header, int peak);
// The whole file: fewer than 64 bytes or a header that is not a cycle's -> Unknown.
Verdict judgeCycle(std::span<const std::uint8_t> fileBytes);

// The words scripts read: "ok", "check", "not ok", "unknown".
const char* verdictCsvWord(Verdict verdict);
std::optional<Verdict> verdictFromCsvWord(QStringView word);
// The word a person reads, in the window's language.
QString verdictText(Verdict verdict, std::uint32_t languageIndex);
// The mark's colour: green, amber, red, grey.
QColor verdictColor(Verdict verdict);

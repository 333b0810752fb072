// Texts of the cycle verdict, the trends and the press protocol, in the seven languages of the
// main tables. A table of its own so that it grows without renumbering the program's text ids.
#pragma once

#include <QString>
#include <cstdint>

enum class JudgementText : int {
    VerdictOk,
    VerdictCheck,
    VerdictNotOk,
    VerdictUnknown,
    CapVerdict,
    Count
};

// The text in language languageIndex (0..6; any other index selects German).
QString judgementText(std::uint32_t languageIndex, JudgementText id);
const char* judgementTextUtf8(std::uint32_t languageIndex, JudgementText id);

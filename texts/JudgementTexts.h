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
    TrendSwitchOffLonger,
    TrendSwitchOffSooner,
    TrendRevolutionSlower,
    TrendRevolutionFaster,
    TrendWithin,
    TrendNoReference,
    ServiceIn,
    ServiceSoon,
    ServiceDueNow,
    ServiceUnknown,
    TrendRiseTitle,
    TrendRevolutionTitle,
    TrendReference,
    TrendLimit,
    TrendHeading,
    ProtocolTitle,
    ProtocolNumber,
    ProtocolDate,
    ProtocolCustomer,
    ProtocolSite,
    ProtocolTechnician,
    ProtocolTool,
    ProtocolType,
    ProtocolSerial,
    ProtocolFirmware,
    ProtocolCycleCounter,
    ProtocolServiceCounter,
    ProtocolLastService,
    ProtocolPeriod,
    ProtocolTime,
    ProtocolCycle,
    ProtocolSwitchOff,
    ProtocolVerdict,
    ProtocolCurve,
    ProtocolSummary,
    ProtocolTotal,
    ProtocolSignatureTechnician,
    ProtocolSignatureCustomer,
    ProtocolPage,
    ProtocolNone,
    ProtocolPlace,
    Count
};

// The text in language languageIndex (0..6; any other index selects German).
QString judgementText(std::uint32_t languageIndex, JudgementText id);
const char* judgementTextUtf8(std::uint32_t languageIndex, JudgementText id);

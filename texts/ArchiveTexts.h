// The captions and messages of the archive page in the program's seven languages. They sit in a
// table of their own beside the program's main table, whose ids are fixed, so the archive can grow
// its texts without moving those.
#pragma once

#include <QString>
#include <cstdint>

enum class ArchiveText : int {
    TabArchiv,
    GbArchivWerkzeuge,
    ColSerial,
    ColType,
    ColLastSeen,
    ColCycles,
    NoToolConnected,
    ToolConnected,  // %1 type, %2 serial number
    GbArchivZyklen,
    NoCyclesOnDay,
    TabKurve,
    TabHistorie,
    TabTrend,
    BtnArchivBericht,
    BtnArchivTagesbericht,
    BtnArchivProtokoll,
    BtnArchivSync,
    ColTaken,
    ColCycleCount,
    ColOperatingTime,
    ColServiceCounter,
    ColWarrantyStart,
    ColErrors,
    ColWarnings,
    ColVoltage,
    ColTemperature,
    SyncRunning,    // %1 done, %2 of
    SyncFinished,   // %1 new cycles
    SyncCancelled,  // %1 cycles stored
    SyncFailed,
    ProtocolFrom,
    ProtocolTo,
    Count
};

inline constexpr int ArchiveTextCount = static_cast<int>(ArchiveText::Count);

// The text in languageIndex (0 German ... 6 Finnish; another index gives German).
QString archiveText(std::uint32_t languageIndex, ArchiveText id);

// The tool's wire layouts: where each field sits in the information block, the parameter block,
// the cycle file header and the command payloads. Offsets and sizes only, as named constants; the
// byte order is stated per layout and applied through platform/Bytes.h. Link, simulated tool,
// status, parameters, curves and the monitor all read and write through these names.
#pragma once

#include <cstddef>
#include <cstdint>

// --- information block: the reply to GetInfo; multi-byte numbers are big-endian ------------------

inline constexpr std::size_t ToolInfoBlockSize = 64;

// Payload offsets of the fields; multi-byte numbers are big-endian.
namespace ToolInfoOffset {
inline constexpr std::size_t ErrorFlags = 5;
inline constexpr std::size_t WarningFlags = 6;
inline constexpr std::size_t ButtonState = 7;
inline constexpr std::size_t ChipTempRaw = 9;
inline constexpr std::size_t MotorCurrent = 11;
inline constexpr std::size_t BatteryMillivolts = 13;
inline constexpr std::size_t HallPeriod = 19;
inline constexpr std::size_t WorkValue = 21;
inline constexpr std::size_t ClockDay = 31;
inline constexpr std::size_t ClockMonth = 32;
inline constexpr std::size_t ClockYear = 33;
inline constexpr std::size_t ClockHour = 35;
inline constexpr std::size_t ClockMinute = 36;
inline constexpr std::size_t ClockSecond = 37;
inline constexpr std::size_t CycleCount = 38;
inline constexpr std::size_t ServiceCount = 42;
inline constexpr std::size_t MotorTimeMs = 44;
}  // namespace ToolInfoOffset

// --- parameter block: layout version 2 is 160 bytes, version 3 is 200; little-endian -------------

inline constexpr std::size_t ParameterBlockSize = 200;
inline constexpr std::size_t ParameterBlockSizeV2 = 160;
inline constexpr std::size_t ParameterTextSize = 32;

namespace ParamOffset {
inline constexpr std::size_t LayoutVersion = 0;
inline constexpr std::size_t Text = 4;
inline constexpr std::size_t MaschNr = 36;
inline constexpr std::size_t Typ = 68;
inline constexpr std::size_t Kennung = 100;
inline constexpr std::size_t Ruecklaufzeit = 104;
inline constexpr std::size_t MaxPresszeit = 108;
inline constexpr std::size_t TestUBattMin = 112;
inline constexpr std::size_t TestUBattWarnung = 116;
inline constexpr std::size_t ServiceIntervall = 120;
inline constexpr std::size_t StartGarantie = 124;
inline constexpr std::size_t Reserved128 = 128;
inline constexpr std::size_t AwNomVal = 132;
inline constexpr std::size_t AwKalVal = 136;
inline constexpr std::size_t AwSprung = 140;
inline constexpr std::size_t MinAw = 141;
inline constexpr std::size_t MinAwGelb = 142;
inline constexpr std::size_t MinAwGruen = 143;
inline constexpr std::size_t MaxAwGelb = 144;
inline constexpr std::size_t MaxAwGruen = 145;
inline constexpr std::size_t TestUBattPWM = 146;
inline constexpr std::size_t RucklaufPwmStart = 147;
inline constexpr std::size_t RucklaufPwmHold = 148;
inline constexpr std::size_t MinTemp = 149;
inline constexpr std::size_t MaxTemp = 150;
inline constexpr std::size_t Flags = 151;
inline constexpr std::size_t AbschaltdruckMin = 152;
inline constexpr std::size_t AbschaltdruckMax = 154;
inline constexpr std::size_t CntDs0bar = 156;
inline constexpr std::size_t CntDs1000bar = 158;
inline constexpr std::size_t Kolbendurchmesser = 160;
inline constexpr std::size_t Reserved161 = 161;
}  // namespace ParamOffset

// --- cycle file header: 64 bytes, big-endian, followed by one byte per sample --------------------

inline constexpr std::size_t CycleHeaderSize = 64;

namespace CycleOffset {
inline constexpr std::size_t Signature = 0;  // 0x55 0x01
inline constexpr std::size_t FormatVersion = 2;
inline constexpr std::size_t Day = 4;
inline constexpr std::size_t Month = 5;
inline constexpr std::size_t Year = 6;
inline constexpr std::size_t Hour = 8;
inline constexpr std::size_t Minute = 9;
inline constexpr std::size_t Second = 10;
inline constexpr std::size_t CycleCounter = 11;
inline constexpr std::size_t MotorTimeMs = 15;
inline constexpr std::size_t ErrorFlags = 19;
inline constexpr std::size_t WarningFlags = 20;
inline constexpr std::size_t SampleIntervalMs = 21;
inline constexpr std::size_t SwitchOffWorkValue = 22;
inline constexpr std::size_t RedFrom = 23;
inline constexpr std::size_t YellowFrom = 24;
inline constexpr std::size_t GreenFrom = 25;
inline constexpr std::size_t GreenTo = 26;
inline constexpr std::size_t YellowTo = 27;
inline constexpr std::size_t CurveSpan = 28;
inline constexpr std::size_t ChipTemp = 36;
inline constexpr std::size_t BatteryVoltage10 = 38;
inline constexpr std::size_t RevolutionTimeMs = 39;
inline constexpr std::size_t Samples = 64;
}  // namespace CycleOffset

inline constexpr std::uint8_t CycleSignature0 = 0x55;
inline constexpr std::uint8_t CycleSignature1 = 0x01;

// --- command payloads: byte 0 is the command code -----------------------------------------------

// Commands that carry an argument count: the count, then the arguments.
namespace CmdArg {
inline constexpr std::size_t Count = 1;
inline constexpr std::size_t Args = 2;
}  // namespace CmdArg

// GetFirmwareVersion / GetBootloaderVersion reply: the text, zero-terminated.
namespace VersionReply {
inline constexpr std::size_t Text = 1;
}  // namespace VersionReply

// SetTime (count 3) and SetDate (count 4; the year big-endian).
namespace ClockArg {
inline constexpr std::size_t Hour = 2;
inline constexpr std::size_t Minute = 3;
inline constexpr std::size_t Second = 4;
inline constexpr std::size_t Day = 2;
inline constexpr std::size_t Month = 3;
inline constexpr std::size_t Year = 4;
}  // namespace ClockArg

// File commands: open (path), read (chunks), write (named chunks) and find (pattern).
namespace FileArg {
inline constexpr std::size_t OpenPath = 1;
inline constexpr std::size_t OpenStatus = 2;   // reply
inline constexpr std::size_t OpenSize = 9;     // FileOpenSized reply, big-endian 16 bit
inline constexpr std::size_t ReadStatus = 1;   // reply
inline constexpr std::size_t ReadCount = 2;    // reply
inline constexpr std::size_t ReadData = 3;     // reply
inline constexpr std::size_t WriteFirst = 1;
inline constexpr std::size_t WriteCount = 2;
inline constexpr std::size_t WriteName = 3;    // name bytes 3..19
inline constexpr std::size_t WriteData = 20;
inline constexpr std::size_t FindFirst = 1;
inline constexpr std::size_t FindPattern = 2;
inline constexpr std::size_t FindFound = 1;    // reply
inline constexpr std::size_t FindName = 2;     // reply
}  // namespace FileArg

// ParamRead / ParamWrite: one 32-byte page of the parameter block.
namespace PageArg {
inline constexpr std::size_t Number = 1;
inline constexpr std::size_t More = 1;         // ParamRead reply
inline constexpr std::size_t ReadData = 2;     // ParamRead reply
inline constexpr std::size_t WriteCount = 2;
inline constexpr std::size_t WriteData = 3;
}  // namespace PageArg

// GetWarranty reply and SetWarranty request (count 6); the year big-endian.
namespace WarrantyArg {
inline constexpr std::size_t Day = 2;
inline constexpr std::size_t Month = 3;
inline constexpr std::size_t Year = 4;
inline constexpr std::size_t Hour = 6;
inline constexpr std::size_t Minute = 7;
}  // namespace WarrantyArg

// CalibSet: nominal and calibrated switch-off work values, big-endian 32 bit, without a count.
namespace CalibArg {
inline constexpr std::size_t Nominal = 1;
inline constexpr std::size_t Calibrated = 5;
}  // namespace CalibArg

// Bootloader download: a 32-byte block into the page buffer, then the page number to program.
namespace FirmwareArg {
inline constexpr std::size_t Block = 1;
inline constexpr std::size_t BlockData = 2;
inline constexpr std::size_t Page = 1;
}  // namespace FirmwareArg

// Decoding of the cycle file header (big-endian, fixed offsets).
#include "curves/CycleFile.h"

#include "platform/Bytes.h"

using bytes::be16;
using bytes::be32;

// Stored values up to 250 are returned unchanged. Above 250 the low nine bits are read as a
// negative number: 510 (0x1FE) gives 510 - 512 = -2, and 251 gives -261.
int CycleFile::chipTemperature() const
{
    if (ChipTemp > 250)
        return static_cast<int>(ChipTemp & 0x1FF) - 512;
    return ChipTemp;
}

// A header is accepted only with at least CycleHeaderSize bytes, both signature bytes matching,
// and a big-endian format version of exactly 1 or 2.
bool CycleFile::headerValid(std::span<const std::uint8_t> bytes)
{
    if (bytes.size() < CycleHeaderSize)
        return false;
    if (bytes[CycleOffset::Signature] != CycleSignature0 || bytes[CycleOffset::Signature + 1] != CycleSignature1)
        return false;
    const std::uint16_t version = be16(bytes, CycleOffset::FormatVersion);
    return version == 1 || version == 2;
}

// Checks only the length, not the signature or version, and copies each field from its fixed
// offset. Multi-byte fields are read big-endian, and MotorTimeMs is reinterpreted as signed.
std::optional<CycleFile> CycleFile::decodeHeader(std::span<const std::uint8_t> bytes)
{
    if (bytes.size() < CycleHeaderSize)
        return std::nullopt;
    CycleFile f;
    f.FormatVersion = be16(bytes, CycleOffset::FormatVersion);
    f.Day = bytes[CycleOffset::Day];
    f.Month = bytes[CycleOffset::Month];
    f.Year = be16(bytes, CycleOffset::Year);
    f.Hour = bytes[CycleOffset::Hour];
    f.Minute = bytes[CycleOffset::Minute];
    f.Second = bytes[CycleOffset::Second];
    f.CycleCounter = be32(bytes, CycleOffset::CycleCounter);
    f.MotorTimeMs = static_cast<std::int32_t>(be32(bytes, CycleOffset::MotorTimeMs));
    f.ErrorFlags = bytes[CycleOffset::ErrorFlags];
    f.WarningFlags = bytes[CycleOffset::WarningFlags];
    f.SampleIntervalMs = bytes[CycleOffset::SampleIntervalMs];
    f.SwitchOffWorkValue = bytes[CycleOffset::SwitchOffWorkValue];
    f.bands.RedFrom = bytes[CycleOffset::RedFrom];
    f.bands.YellowFrom = bytes[CycleOffset::YellowFrom];
    f.bands.GreenFrom = bytes[CycleOffset::GreenFrom];
    f.bands.GreenTo = bytes[CycleOffset::GreenTo];
    f.bands.YellowTo = bytes[CycleOffset::YellowTo];
    f.bands.CurveSpan = be32(bytes, CycleOffset::CurveSpan);
    f.ChipTemp = be16(bytes, CycleOffset::ChipTemp);
    f.BatteryVoltage10 = bytes[CycleOffset::BatteryVoltage10];
    f.RevolutionTimeMs = bytes[CycleOffset::RevolutionTimeMs];
    return f;
}

// Validation comes first, so an unknown version or signature yields nullopt before any field is
// read.
std::optional<CycleFile> CycleFile::decode(std::span<const std::uint8_t> bytes)
{
    if (!headerValid(bytes))
        return std::nullopt;
    return decodeHeader(bytes);
}

// Transport and command operations of the tool link. Every request is one output report; the reply
// is the first feature report that echoes the request's command code.
#include "link/Usbhidinterface.h"

#include "link/WireLayout.h"
#include "platform/Bytes.h"
#include "platform/Cp1252.h"

#include <algorithm>
#include <cstring>

namespace {
constexpr std::size_t MaxPathChars = 62;
constexpr std::size_t MaxPatternChars = 61;

using bytes::putBe16;
using bytes::putBe32;
}  // namespace

// Everything from offset to the end of the payload is overwritten, zeros included, so a caller
// must set any field lying after the text only after this call. With offset 2, for example, room
// is 61: a 70-byte path capped at 62 characters keeps 61 bytes, and byte 63 stays zero.
void putText(Payload& payload, std::size_t offset, const QString& text, std::size_t maxChars)
{
    // An offset at or past the end writes nothing; it also keeps the room computation below from
    // wrapping around.
    if (offset >= payload.size())
        return;
    const std::string bytes = toCp1252(text);
    // At least one zero byte must stay before the end of the payload to terminate the text.
    const std::size_t room = payload.size() - offset - 1;
    const std::size_t n = std::min({bytes.size(), maxChars, room});
    std::memcpy(payload.data() + offset, bytes.data(), n);
    std::fill(payload.begin() + static_cast<std::ptrdiff_t>(offset + n), payload.end(), std::uint8_t{0});
}

// The text is decoded from Windows-1252, so every byte gives one character. If no zero byte
// follows offset, the text runs to the end of the payload.
QString takeText(const Payload& payload, std::size_t offset)
{
    if (offset >= payload.size())
        return {};
    // Dereferencing begin is only reached because offset lies inside the payload.
    const auto begin = payload.begin() + static_cast<std::ptrdiff_t>(offset);
    const auto end = std::find(begin, payload.end(), std::uint8_t{0});
    return fromCp1252(std::string_view(reinterpret_cast<const char*>(&*begin), static_cast<std::size_t>(end - begin)));
}

// Only references are kept, so platform and clock must outlive the interface.
TUsbHidInterface::TUsbHidInterface(HidPlatform& platform, Clock& clock) : platform_(platform), clock_(clock) {}

// An open device is closed here, so the observer still gets disconnected() when the interface is
// destroyed.
TUsbHidInterface::~TUsbHidInterface() { Close(); }

void TUsbHidInterface::diag(const QString& line)
{
    if (diagnosticsEnabled_ && sink_)
        sink_(line);
}

// --- transport ----------------------------------------------------------------------------------

bool TUsbHidInterface::Open(std::int32_t vendorId, std::int32_t productId, std::int32_t version)
{
    // Connected is reset first, so a failed search reports no connection. DeviceHandle is not
    // touched here, and a handle that is still open stays open.
    Connected = false;
    diag(QStringLiteral("Suche nach angeschlossenen USB-Geräten:"));
    // A zero id accepts any value. For example, Open(ToolVendorId, 0, 0) takes any product and
    // version of that vendor.
    const auto mismatch = [&](const HidAttributes& a) {
        return (vendorId != 0 && vendorId != a.vendorId) || (productId != 0 && productId != a.productId) ||
               (version != 0 && version != a.versionNumber);
    };
    // The text is only formatted while diagnostics are on, because diag would drop it otherwise.
    const auto attributesLine = [this](const HidAttributes& a) {
        if (diagnosticsEnabled_)
            diag(QString::asprintf("\tVID=%04Xh; PID=%04Xh; VERS=%dd", a.vendorId, a.productId, a.versionNumber));
    };
    // One enumeration per search: it already names every interface's ids, so only a match is
    // opened, and other HID devices on the machine are never touched.
    for (const HidInterfaceInfo& info : platform_.enumerate()) {
        diag(QStringLiteral("\tSetupDiEnumDeviceInterfaces(): 1"));
        // An empty path fails the whole search, and interfaces later in the enumeration are never
        // checked.
        if (info.path.empty()) {
            // As the first Windows version did: an unreadable path ends the search.
            diag(QStringLiteral("\tSetupDiGetDeviceInterfaceDetail(): 0"));
            return false;
        }
        // A mismatch is only logged; the interface is never opened.
        if (mismatch(info.attributes)) {
            attributesLine(info.attributes);
            continue;
        }
        // A failed open comes back as InvalidHandle and goes through getAttributes and close like
        // any other handle.
        const HidPlatform::Handle handle = OpenInterface(info);
        // The device behind the path may have changed since the enumeration: its own ids decide.
        HidAttributes attributes;
        const bool readable = platform_.getAttributes(handle, attributes);
        attributesLine(attributes);
        // The handle is closed before the next candidate, so a rejected device never stays open.
        if (!readable || mismatch(attributes)) {
            platform_.close(handle);
            continue;
        }
        // The requested ids are stored, zeros included, not the ids the device reported.
        VendorId = vendorId;
        ProductId = productId;
        DeviceHandle = handle;
        Connected = true;
        if (observer_)
            observer_->connected();
        return true;
    }
    diag(QStringLiteral("\tSetupDiEnumDeviceInterfaces(): 0"));
    // No tool on the bus any more: whatever stalled is gone.
    TimedOut = false;
    return false;
}

HidPlatform::Handle TUsbHidInterface::OpenInterface(const HidInterfaceInfo& info)
{
    if (diagnosticsEnabled_)
        diag(QStringLiteral("\tDevicePath: %1").arg(QString::fromLocal8Bit(info.path.c_str())));
    // Close and the transport calls treat NullHandle as "no device". Turning a null result into
    // InvalidHandle keeps a failed open apart from that state.
    HidPlatform::Handle handle = platform_.open(info.path);
    if (handle == HidPlatform::NullHandle)  // a platform must not hand out null for a failed open
        handle = HidPlatform::InvalidHandle;
    if (diagnosticsEnabled_)
        diag(QString::asprintf("\tdeviceHandle: %d", static_cast<int>(handle)));
    return handle;
}

void TUsbHidInterface::Close()
{
    // The observer is only told when a handle was held, so closing twice notifies once.
    if (DeviceHandle != HidPlatform::NullHandle) {
        platform_.close(DeviceHandle);
        if (observer_)
            observer_->disconnected();
    }
    DeviceHandle = HidPlatform::NullHandle;
    Connected = false;
}

bool TUsbHidInterface::Exchange(Payload& buffer)
{
    // The code is saved first because the reply overwrites buffer and must echo this byte.
    const std::uint8_t code = buffer[0];
    // Report id 0 goes in byte 0 and the 64-byte payload follows it. OutputReport is filled even
    // when no device is open.
    OutputReport[0] = 0;
    std::memcpy(OutputReport.data() + 1, buffer.data(), PayloadSize);
    if (DeviceHandle == HidPlatform::NullHandle) {
        Connected = false;
        return false;
    }
    std::memcpy(wire_.data(), OutputReport.data(), HidReportSize);
    // A failed write clears Connected but does not close the handle.
    if (!platform_.writeOutputReport(DeviceHandle, wire_)) {
        Connected = false;
        return false;
    }
    // If the first feature read fails, the caller is left with an all-zero buffer rather than the
    // request.
    buffer.fill(0);
    const std::uint64_t start = clock_.tickMs();
    // Reads at polls 1 to 32 follow each other without a pause. From poll 32 on, each read is
    // followed by a PollWaitMs sleep before the next one.
    for (int polls = 1;; ++polls) {
        if (!ReadFeature(buffer))
            return false;
        if (buffer[0] == code) {
            TimedOut = false;
            return true;
        }
        // A busy reply keeps polling only in the form 7F 01 nn with nn non-zero. A reply such as
        // 7F 00 00 fails at once, and the device stays open.
        if (buffer[0] == ReplyBusy && !(buffer[1] == 1 && buffer[2] != 0))
            return false;
        // Busy, empty or stale: poll again, but never for ever.
        if (clock_.tickMs() - start >= ExchangeTimeoutMs) {
            // A tool that stays on the bus without answering would cost the full time limit on
            // every further command: it is let go, and the monitor's next open starts afresh.
            Close();
            // TimedOut is set after Close, which does not touch it. Close has already cleared
            // Connected and told the observer.
            TimedOut = true;
            return false;
        }
        if (polls >= ImmediatePolls)
            clock_.sleepMs(PollWaitMs);
    }
}

// Only a missing handle clears Connected here; a failed write leaves it as it was.
bool TUsbHidInterface::WriteRequest(const Payload& buffer)
{
    OutputReport[0] = 0;
    std::memcpy(OutputReport.data() + 1, buffer.data(), PayloadSize);
    if (DeviceHandle == HidPlatform::NullHandle) {
        Connected = false;
        return false;
    }
    std::memcpy(wire_.data(), OutputReport.data(), HidReportSize);
    return platform_.writeOutputReport(DeviceHandle, wire_);
}

bool TUsbHidInterface::ReadFeature(Payload& buffer)
{
    // InputReport is cleared on every call, even one that then fails.
    InputReport.fill(0);
    if (DeviceHandle == HidPlatform::NullHandle) {
        Connected = false;
        return false;
    }
    wire_.fill(0);  // report id 0
    // On a failed read, buffer keeps whatever it held.
    if (!platform_.getFeatureReport(DeviceHandle, wire_))
        return false;
    std::memcpy(InputReport.data(), wire_.data(), HidReportSize);
    // Byte 0 of the wire report is the report id, so the payload starts at byte 1.
    std::memcpy(buffer.data(), InputReport.data() + 1, PayloadSize);
    return true;
}

// --- command operations -------------------------------------------------------------------------

Payload& TUsbHidInterface::begin(Cmd code)
{
    // The whole buffer is cleared so that arguments of an earlier command never leak into this
    // request.
    CommandBuffer.fill(0);
    CommandBuffer[0] = static_cast<std::uint8_t>(code);
    return CommandBuffer;
}

bool TUsbHidInterface::CmdGetInfo(Payload& destination)
{
    begin(Cmd::GetInfo);
    if (!Exchange(CommandBuffer))
        return false;
    // The copy includes byte 0, which is the echoed command code.
    destination = CommandBuffer;
    if (observer_)
        observer_->infoRead(destination);
    return true;
}

bool TUsbHidInterface::ReadVersions(QString& firmware, QString& bootloader)
{
    // Both are cleared up front, so any failure leaves both empty.
    firmware.clear();
    bootloader.clear();
    begin(Cmd::GetFirmwareVersion);
    if (!Exchange(CommandBuffer))
        return false;
    // The firmware text is held in a local because the next begin clears CommandBuffer.
    const QString fw = takeText(CommandBuffer, VersionReply::Text);
    begin(Cmd::GetBootloaderVersion);
    if (!Exchange(CommandBuffer))
        return false;
    firmware = fw;
    bootloader = takeText(CommandBuffer, VersionReply::Text);
    if (observer_)
        observer_->versionsRead(firmware, bootloader);
    return true;
}

bool TUsbHidInterface::CmdFormatStore()
{
    begin(Cmd::FormatStore);
    return Exchange(CommandBuffer);
}

bool TUsbHidInterface::CmdSetTime(std::uint8_t hour, std::uint8_t minute, std::uint8_t second)
{
    Payload& p = begin(Cmd::SetTime);
    p[CmdArg::Count] = 3;
    p[ClockArg::Hour] = hour;
    p[ClockArg::Minute] = minute;
    p[ClockArg::Second] = second;
    return Exchange(p);
}

bool TUsbHidInterface::CmdSetDate(std::uint8_t day, std::uint8_t month, std::uint16_t year)
{
    Payload& p = begin(Cmd::SetDate);
    p[CmdArg::Count] = 4;
    p[ClockArg::Day] = day;
    p[ClockArg::Month] = month;
    // The year goes big-endian: 0x07E8 is sent as 07 E8.
    putBe16(p, ClockArg::Year, year);
    return Exchange(p);
}

bool TUsbHidInterface::CmdFindFile(bool first, const QString& pattern, QString& destination)
{
    Payload& p = begin(Cmd::FindFile);
    p[FileArg::FindFirst] = first ? 1 : 0;
    putText(p, FileArg::FindPattern, pattern, MaxPatternChars);
    if (!Exchange(p))
        return false;
    // A non-zero found flag is read as a hit; the name is then taken from the reply.
    if (CommandBuffer[FileArg::FindFound] != 0)
        destination = takeText(CommandBuffer, FileArg::FindName);
    else
        destination.clear();
    return true;
}

int TUsbHidInterface::ReadToolFile(const QString& path, std::span<std::uint8_t> buffer)
{
    Payload& p = begin(Cmd::FileOpen);
    putText(p, FileArg::OpenPath, path, MaxPathChars);
    // A non-zero open status fails the read. Its result, 0, is the same as for an empty file.
    if (!Exchange(p) || CommandBuffer[FileArg::OpenStatus] != 0)
        return 0;
    std::size_t total = 0;
    for (std::size_t chunk = 0;; ++chunk) {
        begin(Cmd::FileRead);
        if (!Exchange(CommandBuffer) || CommandBuffer[FileArg::ReadStatus] != 0)
            return 0;
        const std::size_t n = CommandBuffer[FileArg::ReadCount];
        // The chunk at index k lands at k * 32. With a 96-byte buffer, a 64-byte file fits,
        // because its empty third chunk sits at 64..95. A 96-byte file would need a fourth chunk
        // at 96 and is refused.
        const std::size_t at = chunk * FileChunkSize;
        // Every chunk lands at a multiple of 32 with all 32 bytes, the empty last one included:
        // a file whose chunks would not fit is refused rather than cut or overrun.
        if (n > FileChunkSize || at + FileChunkSize > buffer.size())
            return 0;
        // All 32 bytes are copied even when n is smaller, so buffer bytes past total up to the
        // chunk's end hold the reply's remaining bytes.
        std::memcpy(buffer.data() + at, CommandBuffer.data() + FileArg::ReadData, FileChunkSize);
        total += n;
        if (n == 0)
            break;
    }
    // One more FileRead follows the empty chunk. Its result is ignored and never changes the count
    // returned.
    begin(Cmd::FileRead);
    (void)Exchange(CommandBuffer);
    // The observer only sees the total bytes the tool counted.
    if (observer_)
        observer_->fileRead(path, buffer.first(total));
    return static_cast<int>(total);
}

bool TUsbHidInterface::CmdCalibStart()
{
    begin(Cmd::CalibStart);
    return Exchange(CommandBuffer);
}

bool TUsbHidInterface::CmdCalibSet(std::int32_t first, std::int32_t second)
{
    Payload& p = begin(Cmd::CalibSet);
    // Signed values go as two's complement big-endian, so -1 is sent as FF FF FF FF.
    putBe32(p, CalibArg::Nominal, static_cast<std::uint32_t>(first));
    putBe32(p, CalibArg::Calibrated, static_cast<std::uint32_t>(second));
    return Exchange(p);
}

namespace {
// p is CommandBuffer as prepared by begin, so the code byte is already set. The count and the
// big-endian value follow it.
bool setCounter(TUsbHidInterface& link, Payload& p, std::int32_t value)
{
    p[CmdArg::Count] = 4;
    putBe32(p, CmdArg::Args, static_cast<std::uint32_t>(value));
    return link.Exchange(p);
}
}  // namespace

bool TUsbHidInterface::CmdSetServiceCounter(std::int32_t value)
{
    return setCounter(*this, begin(Cmd::SetServiceCounter), value);
}

bool TUsbHidInterface::CmdSetCycleCounter(std::int32_t value)
{
    return setCounter(*this, begin(Cmd::SetCycleCounter), value);
}

bool TUsbHidInterface::CmdSetOperatingTime(std::int32_t value)
{
    return setCounter(*this, begin(Cmd::SetOperatingTime), value);
}

bool TUsbHidInterface::CmdGetWarranty(std::uint32_t& day, std::uint32_t& month, std::uint32_t& year,
                                      std::uint32_t& hour, std::uint32_t& minute)
{
    begin(Cmd::GetWarranty);
    if (!Exchange(CommandBuffer)) {
        // A failed exchange sets all five outputs to 255, and the observer is not told.
        day = month = year = hour = minute = 255;
        return false;
    }
    const Payload& r = CommandBuffer;
    day = r[WarrantyArg::Day];
    month = r[WarrantyArg::Month];
    year = bytes::be16(r, WarrantyArg::Year);
    hour = r[WarrantyArg::Hour];
    minute = r[WarrantyArg::Minute];
    if (observer_)
        observer_->warrantyRead(day, month, year, hour, minute);
    return true;
}

bool TUsbHidInterface::CmdClearWarranty()
{
    Payload& p = begin(Cmd::ClearWarranty);
    p[CmdArg::Count] = 0;
    return Exchange(p);
}

bool TUsbHidInterface::CmdSetWarranty(std::uint8_t hour, std::uint8_t minute, std::uint8_t day, std::uint8_t month,
                                      std::uint16_t year)
{
    Payload& p = begin(Cmd::SetWarranty);
    p[CmdArg::Count] = 6;
    p[WarrantyArg::Day] = day;
    p[WarrantyArg::Month] = month;
    putBe16(p, WarrantyArg::Year, year);
    p[WarrantyArg::Hour] = hour;
    p[WarrantyArg::Minute] = minute;
    return Exchange(p);
}

bool TUsbHidInterface::CmdParamRead(std::span<std::uint8_t> destination)
{
    // The capacity is rounded down: a 70-byte destination holds 2 pages. A page number above 0xFF
    // would not fit the one-byte page field.
    const std::size_t pageCapacity = destination.size() / ParamPageSize;
    for (std::size_t page = 0;; ++page) {
        // A tool that keeps announcing pages beyond what the destination holds is not followed.
        if (page >= pageCapacity || page > 0xFF)
            return false;
        Payload& p = begin(Cmd::ParamRead);
        p[PageArg::Number] = static_cast<std::uint8_t>(page);
        if (!Exchange(p))
            return false;
        // The page is copied before the more-pages flag is checked, so the last page is kept too.
        std::memcpy(destination.data() + page * ParamPageSize, CommandBuffer.data() + PageArg::ReadData, ParamPageSize);
        if (CommandBuffer[PageArg::More] == 0) {
            // The observer gets pages 0 through the last one read, not the whole destination.
            if (observer_)
                observer_->parameterPagesRead(destination.first((page + 1) * ParamPageSize));
            return true;
        }
    }
}

bool TUsbHidInterface::CmdParamWrite(std::span<const std::uint8_t> source, int length)
{
    int remaining = length;
    std::size_t page = 0;
    // The do-while always sends at least one page. Length 70 sends counts 32, 32 and 6, and
    // remaining goes 70, 38, 6, -26. A length of 0 or less sends one page with count 0.
    do {
        Payload& p = begin(Cmd::ParamWrite);
        p[PageArg::Number] = static_cast<std::uint8_t>(page);
        p[PageArg::WriteCount] = static_cast<std::uint8_t>(std::clamp(remaining, 0, static_cast<int>(ParamPageSize)));
        const std::size_t from = page * ParamPageSize;
        // A page that lies past the end of source goes out as zeros, the ones begin left.
        if (from < source.size()) {
            const std::size_t n = std::min(ParamPageSize, source.size() - from);
            std::memcpy(p.data() + PageArg::WriteData, source.data() + from, n);
        }
        if (!Exchange(p))
            return false;
        remaining -= static_cast<int>(ParamPageSize);
        ++page;
    } while (remaining > 0);
    return true;
}

bool TUsbHidInterface::CmdParamStore()
{
    begin(Cmd::ParamStore);
    return Exchange(CommandBuffer);
}

bool TUsbHidInterface::CmdTestLeds(std::uint8_t state1, std::uint8_t state2)
{
    Payload& p = begin(Cmd::TestLeds);
    p[CmdArg::Count] = 2;
    // Both states follow the count byte in consecutive argument bytes.
    p[CmdArg::Args] = state1;
    p[CmdArg::Args + 1] = state2;
    return Exchange(p);
}

bool TUsbHidInterface::CmdTestMotor(std::uint8_t mode)
{
    Payload& p = begin(Cmd::TestMotor);
    p[CmdArg::Count] = 1;
    p[CmdArg::Args] = mode;
    return Exchange(p);
}

bool TUsbHidInterface::CmdTestStandby()
{
    Payload& p = begin(Cmd::TestStandby);
    p[CmdArg::Count] = 0;
    return Exchange(p);
}

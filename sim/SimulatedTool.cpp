// The simulated tool's wire, its command table and records. Scenario content and cycle generation
// live in SimScenario.cpp, the data store in SimDataStore.cpp, fault injection in SimFaults.cpp.
#include "sim/SimulatedTool.h"

#include "link/WireLayout.h"
#include "platform/Bytes.h"
#include "sim/SimCalendar.h"

#include <algorithm>
#include <cstring>

namespace {

// Byte 1 of a busy poll reply, where byte 0 is ReplyBusy.
constexpr std::uint8_t StatusWorking = 0x01;
// Byte 1 of the failure reply built by simFailureReply.
constexpr std::uint8_t StatusFailed = 0x02;
// Byte 2 of every busy poll reply.
constexpr std::uint8_t BusyDetail = 0x05;

namespace Info = ToolInfoOffset;

constexpr std::size_t PageSize = ParamPageSize;

// Bit in WarningFlags that stays set while the service counter is zero.
constexpr std::uint8_t WarningService = 0x02;

// Firmware marker: the version text of an image follows it.
constexpr std::string_view FirmwareVersionMarker = "FWV=";
// Caps both the version text written into a reply and the version read from a new firmware image.
constexpr std::size_t MaxVersionChars = 62;

using bytes::be16;
using bytes::be32;
using bytes::putBe16;
using bytes::putBe32;

}  // namespace

// The whole payload is zeroed and byte 0 becomes ReplyBusy, so the echoed command code is
// overwritten.
void simFailureReply(Payload& reply)
{
    reply.fill(0);
    reply[0] = ReplyBusy;
    reply[1] = StatusFailed;
}

// The latency model follows the clock type. A FakeClock, picked by overload resolution, gets
// SimVirtualLatency bound to that clock; any other Clock gets SimSleepLatency.
SimulatedTool::SimulatedTool(Clock& clock, SimScenario scenario)
    : SimulatedTool(clock, scenario, std::make_unique<SimSleepLatency>())
{
}

SimulatedTool::SimulatedTool(FakeClock& clock, SimScenario scenario)
    : SimulatedTool(clock, scenario, std::make_unique<SimVirtualLatency>(clock))
{
}

SimulatedTool::SimulatedTool(Clock& clock, SimScenario scenario, std::unique_ptr<SimLatency> latency)
    : clock_(clock), latency_(std::move(latency)), scenario_(scenario), rng_(0x5EED0000u + static_cast<unsigned>(scenario))
{
    received_.reserve(1024);
    // The tool's clock is clockBaseMs_ plus the ticks elapsed since clockBaseTick_; it starts at
    // the host's current date and time.
    clockBaseTick_ = clock_.tickMs();
    clockBaseMs_ = simMsFromDateTime(clock_.now());
    lastCycleTick_ = clockBaseTick_;
    setUpCommands();
    loadScenario(scenario);
}

SimulatedTool::~SimulatedTool() = default;

// --- timing and presence ---------------------------------------------------------------------

void SimulatedTool::setLatencyMs(double ms)
{
    // Milliseconds are rounded to nanoseconds, so 1.5 ms becomes 1500000 ns. Zero or negative
    // values turn latency off, and the model is reset whenever the figure changes.
    latencyNs_ = ms > 0 ? static_cast<std::int64_t>(ms * 1e6 + 0.5) : 0;
    latency_->reset();
}

void SimulatedTool::setLatencyModel(std::unique_ptr<SimLatency> latency)
{
    // A null model is ignored and the current one is kept.
    if (latency)
        latency_ = std::move(latency);
}

void SimulatedTool::chargeLatency()
{
    if (latencyNs_ != 0)
        latency_->spend(latencyNs_);
}

// The tool is absent when unplugged, or while a return tick is pending and not yet reached.
bool SimulatedTool::present() const { return plugged_ && (backAtTick_ == 0 || clock_.tickMs() >= backAtTick_); }

void SimulatedTool::leaveBus(std::uint64_t backAfterMs)
{
    ++generation_;
    // A zero delay leaves no return tick pending, so a tool that is still plugged is present again
    // at once. Otherwise it returns backAfterMs after the current tick.
    backAtTick_ = backAfterMs == 0 ? 0 : clock_.tickMs() + backAfterMs;
    resetWire();
}

void SimulatedTool::resetWire()
{
    // Drops the pending reply and the previous one kept for stale polls, clears the poll counters
    // and closes the store's handles, so nothing from before the gap reaches the host.
    current_.fill(0);
    previous_.fill(0);
    busyPolls_ = 0;
    stalePolls_ = 0;
    store_.closeHandles();
}

void SimulatedTool::unplug()
{
    // Unplugging twice does nothing. A later plugIn is needed to bring the tool back.
    if (!plugged_)
        return;
    plugged_ = false;
    leaveBus(0);
}

void SimulatedTool::plugIn()
{
    if (plugged_)
        return;
    plugged_ = true;
    // Plugging in cancels any pending return time and any stall, then powers the board up.
    backAtTick_ = 0;
    stalled_ = false;
    board_.powerUp();
}

void SimulatedTool::enterBootloader()
{
    // Plugs the tool in even when it was unplugged. From here execute refuses every command not
    // marked as answered in the bootloader, until finishFirmware clears the flag.
    plugged_ = true;
    leaveBus(0);
    bootloader_ = true;
    board_.powerUp();
}

// --- fault injection -------------------------------------------------------------------------

void SimulatedTool::injectFailure(SimFailure mode, std::uint8_t code, int count) { faults_.inject(mode, code, count); }

void SimulatedTool::clearFailures()
{
    // Removes queued and planned faults and any that are already active (busy and stale polls,
    // short answer, stall). The pending reply is kept.
    faults_.clear();
    planned_.clear();
    shortAnswer_ = false;
    busyPolls_ = 0;
    stalePolls_ = 0;
    stalled_ = false;
}

bool SimulatedTool::takeInjection(SimFailure mode, std::uint8_t code) { return faults_.take(mode, code); }

void SimulatedTool::planFailure(const SimFaultPlan& plan)
{
    // A plan with mode None is dropped.
    if (plan.mode != SimFailure::None)
        planned_.push_back(plan);
}

bool SimulatedTool::armPlannedFaults(std::uint8_t code)
{
    // Long enough for the host to see both kinds of wait: at once, then paced.
    constexpr int PlannedBusyPolls = 50;
    constexpr int PlannedStalePolls = 3;
    for (auto it = planned_.begin(); it != planned_.end();) {
        // A plan with code 0 matches any request; any other code matches only its own.
        if (it->code != 0 && it->code != code) {
            ++it;
            continue;
        }
        // Each matching request counts a plan down first; for example, afterExchanges 2 arms the
        // plan on the third matching request.
        if (it->afterExchanges > 0) {
            --it->afterExchanges;
            ++it;
            continue;
        }
        const SimFailure mode = it->mode;
        // erase returns the next plan, so the loop continues without skipping one.
        it = planned_.erase(it);
        switch (mode) {
        case SimFailure::Unplug:
            leaveBus(SimReplugMs);
            // Leaving the bus returns at once, so later plans are not looked at for this request
            // and the request itself is lost.
            return false;
        case SimFailure::Busy:
            faults_.inject(mode, code, PlannedBusyPolls);
            break;
        case SimFailure::Stale:
            faults_.inject(mode, code, PlannedStalePolls);
            break;
        default:
            faults_.inject(mode, code, 1);
            break;
        }
    }
    return true;
}

std::vector<std::uint8_t> SimulatedTool::receivedCodes() const
{
    std::vector<std::uint8_t> codes;
    codes.reserve(received_.size());
    // Byte 0 of each recorded request is its command code.
    for (const auto& r : received_)
        codes.push_back(r[0]);
    return codes;
}

// --- the wire ----------------------------------------------------------------------------------

bool SimulatedTool::receiveRequest(const Payload& request)
{
    if (!present())
        return false;
    // A request that gets through ends any pending return for good.
    backAtTick_ = 0;  // back on the bus for good
    chargeLatency();
    const std::uint8_t code = request[0];

    // Plans are armed before the queued faults are checked, so a plan armed by this request can
    // strike this same request.
    if (!planned_.empty() && !armPlannedFaults(code))
        return false;
    // A short answer applies only to the reply of the request that took it.
    shortAnswer_ = false;
    if (!faults_.empty()) {
        if (faults_.strikes(SimFailure::Unplug, code)) {
            unplug();
            return false;
        }
        // A stall lasts until plugIn or clearFailures, so every later request is taken and then
        // ignored.
        if (faults_.strikes(SimFailure::Stall, code))
            stalled_ = true;
    }
    // A Hang fault swallows one request; a stall swallows all of them.
    if (stalled_ || (!faults_.empty() && faults_.take(SimFailure::Hang, code))) {
        // The request is taken on the bus, but nothing acts on it and nothing answers.
        current_.fill(0);
        previous_.fill(0);
        busyPolls_ = 0;
        stalePolls_ = 0;
        return true;
    }

    if (cycleRecording_) {
        const std::uint64_t tick = clock_.tickMs();
        // Cycles are recorded only when a request arrives, and at most one per SimDemoCycleEveryMs
        // however long the gap; a quiet minute spanning several intervals still yields one cycle.
        if (tick - lastCycleTick_ >= SimDemoCycleEveryMs) {
            lastCycleTick_ = tick;
            recordCycle();
        }
    }

    if (recordRequests_) {
        if (received_.size() >= SimMaxRecorded)
            received_.erase(received_.begin(), received_.begin() + static_cast<std::ptrdiff_t>(SimMaxRecorded / 2));
        received_.push_back(request);
    }

    // The previous reply is kept so stale polls can hand it out again.
    previous_ = current_;
    busyPolls_ = 0;
    stalePolls_ = 0;
    if (!faults_.empty()) {
        // SimForever becomes 2^30 polls, which in effect never runs out.
        const auto polls = [](int count) { return count == SimForever ? 1 << 30 : count; };
        busyPolls_ = polls(faults_.takeAll(SimFailure::Busy, code));
        stalePolls_ = polls(faults_.takeAll(SimFailure::Stale, code));
        // A failure reply replaces execution: the command does not run and the board never sees
        // it.
        if (faults_.take(SimFailure::FailureReply, code)) {
            simFailureReply(current_);
            return true;
        }
        shortAnswer_ = faults_.take(SimFailure::Short, code);
    }
    execute(request, current_);
    if (!bootloader_)
        board_.afterReply(request, current_);
    // Every byte after byte 0 is randomised, so the garbage still names the command code.
    if (!faults_.empty() && faults_.take(SimFailure::Garbage, code)) {
        std::uniform_int_distribution<int> byte(0, 255);
        for (std::size_t i = 1; i < current_.size(); ++i)
            current_[i] = static_cast<std::uint8_t>(byte(rng_));
    }
    return true;
}

int SimulatedTool::replyForFeatureRead(Payload& reply)
{
    // -1 tells the caller the tool is absent.
    if (!present())
        return -1;
    chargeLatency();
    // Busy polls are served first, then stale ones, and only after both does the real reply
    // appear. A planned Busy therefore costs 50 polls before anything else.
    if (busyPolls_ > 0) {
        --busyPolls_;
        reply.fill(0);
        reply[0] = ReplyBusy;
        reply[1] = StatusWorking;
        reply[2] = BusyDetail;
        return static_cast<int>(PayloadSize);
    }
    if (stalePolls_ > 0) {
        --stalePolls_;
        reply = previous_;
        return static_cast<int>(PayloadSize);
    }
    reply = current_;
    // A short answer reports SimShortReplyBytes while the reply still holds the full payload.
    return shortAnswer_ ? SimShortReplyBytes : static_cast<int>(PayloadSize);
}

// --- commands ------------------------------------------------------------------------------------

void SimulatedTool::setCommand(SimCommand command)
{
    const std::uint8_t code = command.code;
    // One entry per code, so setting a code again replaces the earlier command.
    commands_[code] = std::move(command);
}

const SimCommand* SimulatedTool::command(std::uint8_t code) const
{
    // An entry without a handler counts as unknown.
    return commands_[code].handler ? &commands_[code] : nullptr;
}

void SimulatedTool::execute(const Payload& request, Payload& reply)
{
    const std::uint8_t code = request[0];
    // Each reply starts zeroed with the command code echoed in byte 0; handlers fill in only their
    // own fields.
    reply.fill(0);
    reply[0] = code;
    const SimCommand* known = command(code);
    // The bootloader knows only its versions and the download.
    if (bootloader_ && !(known && known->inBootloader)) {
        simFailureReply(reply);
        return;
    }
    // The board is told of every request outside the bootloader and may answer or refuse it before
    // the table is consulted.
    board_.beforeRequest(code);
    if (board_.execute(request, reply))
        return;  // the test commands, and what a faulty board refuses
    // The argument count in the request is checked only for commands that declare one.
    if (!known || (known->argCount != SimNoArgCount && request[CmdArg::Count] != known->argCount) ||
        !known->handler(request, reply))
        simFailureReply(reply);  // a code the firmware does not know, a wrong count or a refused request
}

void SimulatedTool::setUpCommands()
{
    // The commands with an argument count insist on it; those the bootloader answers say so.
    constexpr int None = SimNoArgCount;
    constexpr bool Bootloader = true;
    const auto add = [this](Cmd code, int argCount, bool inBootloader, SimCommandHandler handler) {
        setCommand({static_cast<std::uint8_t>(code), argCount, inBootloader, std::move(handler)});
    };
    // Handlers written as "action, true" never refuse; only the others can lead to a failure
    // reply.
    add(Cmd::GetInfo, None, false, [this](const Payload&, Payload& reply) { return answerInfo(reply), true; });
    add(Cmd::GetBootloaderVersion, None, Bootloader, [this](const Payload& request, Payload& reply) {
        return answerText(reply, bootloaderVersion, request[0]), true;
    });
    add(Cmd::GetFirmwareVersion, None, Bootloader, [this](const Payload& request, Payload& reply) {
        return answerText(reply, firmwareVersion, request[0]), true;
    });
    add(Cmd::FormatStore, None, false, [this](const Payload&, Payload&) { return store_.format(), true; });
    add(Cmd::SetTime, 3, false, [this](const Payload& request, Payload&) { return answerSetTime(request); });
    add(Cmd::SetDate, 4, false, [this](const Payload& request, Payload&) { return answerSetDate(request); });
    add(Cmd::FileRead, None, false, [this](const Payload&, Payload& reply) { return store_.read(reply, faults_), true; });
    add(Cmd::FileWrite, None, false, [this](const Payload& request, Payload&) {
        return store_.write(request, SimMaxFileSize, SimStoreCapacity);
    });
    add(Cmd::FileOpen, None, false, [this](const Payload& request, Payload& reply) {
        return store_.open(request, reply, false), true;
    });
    add(Cmd::FileOpenSized, None, false, [this](const Payload& request, Payload& reply) {
        return store_.open(request, reply, true), true;
    });
    add(Cmd::FindFile, None, false, [this](const Payload& request, Payload& reply) {
        return store_.find(request, reply, faults_), true;
    });
    add(Cmd::FwLoadBlock, None, Bootloader, [this](const Payload& request, Payload&) {
        const std::size_t block = request[FirmwareArg::Block];
        // The block index must fall inside one flash page; block n is copied to offset n *
        // SimFlashBlockSize of the page buffer.
        if (block >= SimFlashPageSize / SimFlashBlockSize)
            return false;
        std::copy_n(request.begin() + FirmwareArg::BlockData, SimFlashBlockSize,
                    pageBuffer_.begin() + static_cast<std::ptrdiff_t>(block * SimFlashBlockSize));
        return true;
    });
    add(Cmd::FwProgramPage, None, Bootloader, [this](const Payload& request, Payload&) {
        const int page = request[FirmwareArg::Page];
        // The bootloader protects itself: pages below the application base are refused.
        if (page < SimFirstApplicationPage || page >= SimFlashPageCount)
            return false;
        // The buffer is not cleared afterwards, so a page programmed without fresh blocks repeats
        // the previous page's bytes.
        flash_[page] = pageBuffer_;
        return true;
    });
    add(Cmd::FwFinish, None, Bootloader, [this](const Payload&, Payload&) { return finishFirmware(), true; });
    // The handler returns the value it assigns, so it always succeeds.
    add(Cmd::CalibStart, None, false, [this](const Payload&, Payload&) { return calibrationRun_ = true; });
    add(Cmd::CalibSet, None, false, [this](const Payload& request, Payload&) {
        calibration_ = {be32(request, CalibArg::Nominal), be32(request, CalibArg::Calibrated)};
        calibrationRun_ = false;
        // The tool keeps nominal and calibrated switch-off values in its block; 0/0 asks it to
        // calibrate to 120 % by itself, which leaves the stored values as they are.
        if (calibration_.first != 0 && calibration_.second != 0) {
            // Both copies are written so that a later ParamStore of the staged block does not undo
            // the calibration.
            for (auto* b : {&committed_, &staged_}) {
                bytes::putLe32(*b, ParamOffset::AwNomVal, calibration_.first);
                bytes::putLe32(*b, ParamOffset::AwKalVal, calibration_.second);
            }
        }
        return true;
    });
    add(Cmd::SetServiceCounter, 4, false, [this](const Payload& request, Payload&) {
        // Values above 0xFFFF are held at 0xFFFF. Setting 0 raises the service warning.
        info_.ServiceCount = static_cast<std::uint16_t>(std::min<std::uint32_t>(be32(request, CmdArg::Args), 0xFFFF));
        updateServiceWarning();
        return true;
    });
    add(Cmd::SetCycleCounter, 4, false, [this](const Payload& request, Payload&) {
        // The 32-bit value is taken as signed, as it is stored.
        info_.CycleCount = static_cast<std::int32_t>(be32(request, CmdArg::Args));
        return true;
    });
    add(Cmd::SetOperatingTime, 4, false, [this](const Payload& request, Payload&) {
        info_.MotorTimeMs = static_cast<std::int32_t>(be32(request, CmdArg::Args));
        return true;
    });
    add(Cmd::GetWarranty, None, false, [this](const Payload&, Payload& reply) {
        reply[WarrantyArg::Day] = warranty_.day;
        reply[WarrantyArg::Month] = warranty_.month;
        putBe16(reply, WarrantyArg::Year, warranty_.year);
        reply[WarrantyArg::Hour] = warranty_.hour;
        reply[WarrantyArg::Minute] = warranty_.minute;
        return true;
    });
    add(Cmd::ClearWarranty, 0, false, [this](const Payload&, Payload&) {
        warranty_ = {};
        return true;
    });
    add(Cmd::SetWarranty, 6, false, [this](const Payload& request, Payload&) {
        // Stored as given: the warranty start is a record, not a clock.
        warranty_ = {request[WarrantyArg::Day], request[WarrantyArg::Month], be16(request, WarrantyArg::Year),
                     request[WarrantyArg::Hour], request[WarrantyArg::Minute]};
        return true;
    });
    add(Cmd::ParamRead, None, false, [this](const Payload& request, Payload& reply) { return answerParamRead(request, reply); });
    add(Cmd::ParamWrite, None, false, [this](const Payload& request, Payload&) { return answerParamWrite(request); });
    add(Cmd::ParamStore, None, false, [this](const Payload&, Payload&) {
        // Writes reach the block the host reads only through this commit.
        committed_ = staged_;
        return true;
    });
    // TestLeds, TestMotor and TestStandby are the board's (SimBoard), which answers them before
    // this table is consulted.
}

void SimulatedTool::answerInfo(Payload& reply)
{
    reply[Info::ErrorFlags] = info_.ErrorFlags;
    reply[Info::WarningFlags] = info_.WarningFlags;
    reply[Info::ButtonState] = info_.ButtonState;
    putBe16(reply, Info::ChipTempRaw, info_.ChipTempRaw);
    putBe16(reply, Info::MotorCurrent, info_.MotorCurrent);
    putBe16(reply, Info::BatteryMillivolts, info_.BatteryMillivolts);
    reply[Info::HallPeriod] = info_.HallPeriod;
    putBe32(reply, Info::WorkValue, static_cast<std::uint32_t>(info_.WorkValue));
    // The date and time fields come from the tool's own clock, not from the host's.
    const SimCivilTime t = simCivilFromMs(toolNowMs(clock_.tickMs()));
    reply[Info::ClockDay] = static_cast<std::uint8_t>(t.day);
    reply[Info::ClockMonth] = static_cast<std::uint8_t>(t.month);
    putBe16(reply, Info::ClockYear, static_cast<std::uint16_t>(t.year));
    reply[Info::ClockHour] = static_cast<std::uint8_t>(t.hour);
    reply[Info::ClockMinute] = static_cast<std::uint8_t>(t.minute);
    reply[Info::ClockSecond] = static_cast<std::uint8_t>(t.second);
    putBe32(reply, Info::CycleCount, static_cast<std::uint32_t>(info_.CycleCount));
    putBe16(reply, Info::ServiceCount, info_.ServiceCount);
    putBe32(reply, Info::MotorTimeMs, static_cast<std::uint32_t>(info_.MotorTimeMs));
}

void SimulatedTool::answerText(Payload& reply, const std::string& text, std::uint8_t code)
{
    // The text goes from byte 1, up to MaxVersionChars bytes. The bytes after it stay zero from
    // execute, which ends the text.
    const std::size_t n = std::min(text.size(), MaxVersionChars);
    std::memcpy(reply.data() + 1, text.data(), n);
    // With this fault, the rest of the payload is filled with '#', so the text has no terminating
    // zero.
    if (takeInjection(SimFailure::TextWithoutZero, code))
        std::fill(reply.begin() + 1 + static_cast<std::ptrdiff_t>(n), reply.end(), static_cast<std::uint8_t>('#'));
}

bool SimulatedTool::answerSetTime(const Payload& request)
{
    const int h = request[ClockArg::Hour], m = request[ClockArg::Minute], s = request[ClockArg::Second];
    if (h > 23 || m > 59 || s > 59)
        return false;
    // Only the time of day changes; the date is kept and the milliseconds are set to zero.
    SimCivilTime t = simCivilFromMs(toolNowMs(clock_.tickMs()));
    t.hour = h;
    t.minute = m;
    t.second = s;
    t.millisecond = 0;
    setToolMs(simMsFromCivil(t));
    return true;
}

bool SimulatedTool::answerSetDate(const Payload& request)
{
    const int d = request[ClockArg::Day], m = request[ClockArg::Month], y = be16(request, ClockArg::Year);
    // The RTC cannot hold a day the month does not have.
    if (m < 1 || m > 12 || d < 1 || d > simDaysInMonth(y, m) || y < 2000 || y > 2099)
        return false;
    // Only the date changes; the time of day is kept.
    SimCivilTime t = simCivilFromMs(toolNowMs(clock_.tickMs()));
    t.year = y;
    t.month = m;
    t.day = d;
    setToolMs(simMsFromCivil(t));
    return true;
}





bool SimulatedTool::answerParamRead(const Payload& request, Payload& reply)
{
    const std::size_t page = request[PageArg::Number];
    const std::size_t size = parameterBlockSize();
    // Rounds up to whole pages. For instance, a 100-byte block in pages of 32 gives 4 pages, and
    // page 3 copies bytes 96 to 99 and reports no more pages.
    const std::size_t pages = (size + PageSize - 1) / PageSize;
    // With this fault, More always reads 1 and pages past the end are accepted with zero data, so
    // a host that trusts the flag never stops.
    const bool endless = takeInjection(SimFailure::EndlessPages, static_cast<std::uint8_t>(Cmd::ParamRead));
    if (page >= pages && !endless)
        return false;
    for (std::size_t i = 0; i < PageSize && page * PageSize + i < size; ++i)
        reply[PageArg::ReadData + i] = committed_[page * PageSize + i];
    reply[PageArg::More] = (endless || page + 1 < pages) ? 1 : 0;
    return true;
}

bool SimulatedTool::answerParamWrite(const Payload& request)
{
    const std::size_t page = request[PageArg::Number];
    const std::size_t count = request[PageArg::WriteCount];
    const std::size_t size = parameterBlockSize();
    // Refused when the count exceeds a page or the page starts past the block. Bytes of a page
    // that run past the block's end are ignored.
    if (count > PageSize || page * PageSize >= size)
        return false;
    // Writes go to the staged copy only, until ParamStore commits them.
    for (std::size_t i = 0; i < count && page * PageSize + i < size; ++i)
        staged_[page * PageSize + i] = request[PageArg::WriteData + i];
    return true;
}

void SimulatedTool::finishFirmware()
{
    // The new image names its version after the marker; an image without one keeps the old text.
    std::vector<std::uint8_t> image;
    image.reserve(flash_.size() * SimFlashPageSize);
    // Pages are joined in the order flash_ yields them, and only programmed pages are included.
    for (const auto& [page, bytes] : flash_)
        image.insert(image.end(), bytes.begin(), bytes.end());
    const auto marker = std::search(image.begin(), image.end(), FirmwareVersionMarker.begin(), FirmwareVersionMarker.end());
    if (marker != image.end()) {
        std::string version;
        // The version ends at a zero byte, at the end of the image, or after MaxVersionChars
        // characters.
        for (auto it = marker + static_cast<std::ptrdiff_t>(FirmwareVersionMarker.size());
             it != image.end() && *it != 0 && version.size() < MaxVersionChars; ++it)
            version.push_back(static_cast<char>(*it));
        firmwareVersion = version;
    }
    // The new firmware starts: the bootloader is left and the tool is off the bus for
    // SimRestartMs.
    bootloader_ = false;
    board_.powerUp();
    leaveBus(SimRestartMs);
}

// --- state ---------------------------------------------------------------------------------------

std::int64_t SimulatedTool::toolNowMs(std::uint64_t tick) const
{
    // Tool time advances with the tick counter from the last rebase. Unsigned subtraction requires
    // that the tick is not earlier than the base.
    return clockBaseMs_ + static_cast<std::int64_t>(tick - clockBaseTick_);
}

QDateTime SimulatedTool::toolDateTime() const { return simDateTimeFromMs(toolNowMs(clock_.tickMs())); }

void SimulatedTool::setToolDateTime(const QDateTime& t) { setToolMs(simMsFromDateTime(t)); }

void SimulatedTool::setToolMs(std::int64_t naiveMs)
{
    // Rebasing at the current tick makes the new time start running from now.
    clockBaseTick_ = clock_.tickMs();
    clockBaseMs_ = naiveMs;
}

void SimulatedTool::setPressureBar(double bar)
{
    // Linear between the counts at 0 and 1000 bar. With 400 and 4000, for example, 500 bar gives
    // 400 + 3600 × 0.5 = 2200, which is then held to 0 to 65535 and rounded.
    const double count = sensorCountAt0 + (static_cast<double>(sensorCountAt1000) - sensorCountAt0) * bar / 1000.0;
    info_.WorkValue = static_cast<std::int32_t>(std::clamp(count, 0.0, 65535.0) + 0.5);
}

void SimulatedTool::updateServiceWarning()
{
    if (info_.ServiceCount == 0)
        info_.WarningFlags |= WarningService;
    else
        info_.WarningFlags &= static_cast<std::uint8_t>(~WarningService);
}

void SimulatedTool::setParameterBlock(const SimParameterBytes& bytes, int layout)
{
    // Any layout other than 2 is taken as 3.
    layout_ = layout == 2 ? 2 : 3;
    committed_ = bytes;
    // Bytes past the layout's block size are zeroed, and the staged copy matches, so no earlier
    // write stays pending.
    std::fill(committed_.begin() + static_cast<std::ptrdiff_t>(parameterBlockSize()), committed_.end(), 0);
    staged_ = committed_;
}




void SimulatedTool::setCycleRecording(bool on)
{
    cycleRecording_ = on;
    // The first cycle comes a full interval after switching on, not at once.
    lastCycleTick_ = clock_.tickMs();
}

// A model of the tool's firmware: answers every command of the wire protocol from its own live
// state, data store, parameter block and flash, on the injected clock, with fault injection and
// a USB timing model. SimHidPlatform puts it on the (simulated) bus.
//
// Commands are a table (SimCommand): code, argument count, whether the bootloader answers it, and
// a handler. The argument count and the bootloader rule are checked once, before the handler runs.
// A model of more hardware (a board with LEDs, button, motor and standby; another loader) adds or
// replaces entries with setCommand and keeps its own state beside the tool.
#pragma once

#include "link/Usbhidinterface.h"
#include "platform/Clock.h"
#include "sim/SimBoard.h"
#include "sim/SimDataStore.h"
#include "sim/SimFaults.h"
#include "sim/SimLatency.h"

#include <array>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <random>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

enum class SimScenario { Demo, V2, Sensor, New, Board };
// "demo", "v2", "sensor", "new", "board" (case-insensitive); nullopt for anything else.
std::optional<SimScenario> parseSimScenario(std::string_view name);



// Live values of the information block (reply of 0x01); the clock is kept apart.
struct SimInfo {
    std::uint8_t ErrorFlags = 0;
    std::uint8_t WarningFlags = 0;
    std::uint8_t ButtonState = 0;
    std::uint16_t ChipTempRaw = 27;
    std::uint16_t MotorCurrent = 0;
    std::uint16_t BatteryMillivolts = 16400;
    std::uint8_t HallPeriod = 0;
    std::int32_t WorkValue = 0;
    std::int32_t CycleCount = 0;
    std::uint16_t ServiceCount = 0;
    std::int32_t MotorTimeMs = 0;
};

// Warranty start as the tool stores it; all zero = no warranty date.
struct SimWarranty {
    std::uint8_t day = 0;
    std::uint8_t month = 0;
    std::uint16_t year = 0;
    std::uint8_t hour = 0;
    std::uint8_t minute = 0;
    bool operator==(const SimWarranty&) const = default;
};

// Flash geometry of the tool.
inline constexpr std::size_t SimFlashPageSize = 1024;
inline constexpr std::size_t SimFlashBlockSize = 32;
inline constexpr int SimFlashPageCount = 64;          // 64 KB
inline constexpr int SimFirstApplicationPage = 12;    // 0x3000; below is the bootloader
// How long the tool is off the bus after 0x51 while it restarts.
inline constexpr std::uint64_t SimRestartMs = 1500;
// Demo tools record a cycle this often while connected.
inline constexpr std::uint64_t SimDemoCycleEveryMs = 20000;
// The data store holds this much; the demo drops its oldest day folder rather than overflow.
inline constexpr std::size_t SimStoreCapacity = 64u * 1024u * 1024u;
// The longest file the tool writes (0x32 beyond it fails).
inline constexpr std::size_t SimMaxFileSize = 1024u * 1024u;
// receivedRequests() keeps at most this many; the older half goes when it fills up.
inline constexpr std::size_t SimMaxRecorded = 100000;

using SimFlashPage = std::array<std::uint8_t, SimFlashPageSize>;
using SimParameterBytes = std::array<std::uint8_t, 200>;

// The failure reply (0x7F 0x02, rest zero) the firmware gives for a request it refuses.
void simFailureReply(Payload& reply);

// One command of the simulated firmware. The handler gets the request and the reply, which holds
// the code and zeros; it fills the reply and returns true, or returns false to refuse (the reply
// becomes the failure reply). argCount: what byte 1 must say (SimNoArgCount: not checked).
inline constexpr int SimNoArgCount = -1;
using SimCommandHandler = std::function<bool(const Payload& request, Payload& reply)>;
struct SimCommand {
    std::uint8_t code = 0;
    int argCount = SimNoArgCount;
    bool inBootloader = false;  // the bootloader answers it too; all others fail there
    SimCommandHandler handler;
};

class SimulatedTool {
public:
    // The tool clock starts at clock.now(); the scenario fills block, store, counters and texts.
    // On a fake clock the latency advances it; on any other the latency is waited out.
    explicit SimulatedTool(Clock& clock, SimScenario scenario = SimScenario::Demo);
    explicit SimulatedTool(FakeClock& clock, SimScenario scenario = SimScenario::Demo);
    SimulatedTool(Clock& clock, SimScenario scenario, std::unique_ptr<SimLatency> latency);
    ~SimulatedTool();
    SimulatedTool(const SimulatedTool&) = delete;
    SimulatedTool& operator=(const SimulatedTool&) = delete;

    // --- the wire (SimHidPlatform calls these) --------------------------------------------
    // One request payload in. False when the tool is not on the bus (the write fails).
    bool receiveRequest(const Payload& request);
    // The current feature report: how many of its payload bytes the tool sends (PayloadSize, or
    // fewer for a short answer; reply holds the whole answer either way), -1 when the tool is not
    // on the bus.
    int replyForFeatureRead(Payload& reply);
    // Increments whenever the tool leaves the bus (unplug, restart, bootloader entry): handles
    // opened before are dead from then on, as on a real bus.
    std::uint64_t connectionGeneration() const { return generation_; }

    // --- fault injection and timing --------------------------------------------------------
    // mode for requests with command `code` (0 = every command), lasting `count` polls or
    // exchanges as the enum says (SimForever: until cleared). Several injections may be active.
    void injectFailure(SimFailure mode, std::uint8_t code = 0, int count = 1);
    void clearFailures();
    // A fault asked for from outside (--sim-fault): counts the matching requests from now on and
    // arms the fault for the one after plan.afterExchanges of them. clearFailures() drops it too.
    void planFailure(const SimFaultPlan& plan);
    // Cost of every output write and every feature read, spent through the latency model.
    void setLatencyMs(double ms);
    void setLatencyModel(std::unique_ptr<SimLatency> latency);
    double latencyMs() const { return static_cast<double>(latencyNs_) / 1e6; }

    // --- commands --------------------------------------------------------------------------
    // Adds or replaces the command with command.code (a handler may delegate to another object).
    void setCommand(SimCommand command);
    // The command with code, or nullptr when the firmware does not know it.
    const SimCommand* command(std::uint8_t code) const;

    // --- what was received ---------------------------------------------------------------
    const std::vector<Payload>& receivedRequests() const { return received_; }
    void clearReceived() { received_.clear(); }
    void setRecordRequests(bool on) { recordRequests_ = on; }
    // Codes of the received requests, in order (handy for sequence checks).
    std::vector<std::uint8_t> receivedCodes() const;

    // --- presence ----------------------------------------------------------------------------
    void unplug();
    void plugIn();
    // On the bus: plugged in and not in the middle of a restart.
    bool present() const;
    // Power cycle with the trigger held: the tool comes back at once running its bootloader.
    void enterBootloader();
    bool bootloaderMode() const { return bootloader_; }

    // --- live state ------------------------------------------------------------------------
    SimInfo& info() { return info_; }
    const SimInfo& info() const { return info_; }
    // The tool clock (a plain local date and time that runs on the injected clock).
    QDateTime toolDateTime() const;
    void setToolDateTime(const QDateTime& t);
    // The controller board with its test adapter: LEDs, motor, standby, buttons, faults.
    SimBoard& board() { return board_; }
    SimMotorModel& motorModel() { return board_.motorModel(); }
    std::uint8_t motorMode() const { return board_.motorMode(); }
    void setOvercurrentButton(bool pressed) { board_.setOvercurrentButton(pressed); }
    bool standby() const { return board_.standby(); }
    std::pair<std::uint8_t, std::uint8_t> ledStates() const { return board_.ledStates(); }
    // Hydraulic pressure seen by the pressure sensor; sets the raw count in WorkValue from the
    // sensor's own characteristic (sensorCountAt0 / sensorCountAt1000).
    void setPressureBar(double bar);
    std::uint16_t sensorCountAt0 = 412;
    std::uint16_t sensorCountAt1000 = 3268;

    // --- parameter block ------------------------------------------------------------------
    // The committed block; bytes beyond the layout's size (160 for layout 2) are zero.
    const SimParameterBytes& parameterBlock() const { return committed_; }
    // Pages written with 0x61 and not yet made permanent by 0x62.
    const SimParameterBytes& stagedParameterBlock() const { return staged_; }
    int parameterLayout() const { return layout_; }
    std::size_t parameterBlockSize() const { return layout_ == 2 ? 160 : 200; }
    // Replaces committed and staged block; layout 2 = 160 bytes / 5 pages, otherwise 200 / 7.
    void setParameterBlock(const SimParameterBytes& bytes, int layout);

    // --- records --------------------------------------------------------------------------
    SimWarranty& warranty() { return warranty_; }
    std::string firmwareVersion;
    std::string bootloaderVersion;
    // The two values of the last 0x53 (nominal force, calibration force, newtons).
    std::pair<std::uint32_t, std::uint32_t> calibrationValues() const { return calibration_; }
    bool calibrationRunActive() const { return calibrationRun_; }

    // --- data store -------------------------------------------------------------------------
    SimFileStore& files() { return store_.files(); }
    const SimFileStore& files() const { return store_.files(); }
    // Content of a file, or nullptr.
    const std::vector<std::uint8_t>* file(std::string_view path) const { return store_.file(path); }

    // --- flash ------------------------------------------------------------------------------
    const std::map<int, SimFlashPage>& flashPages() const { return flash_; }
    const SimFlashPage& pageBuffer() const { return pageBuffer_; }

    // --- cycles -----------------------------------------------------------------------------
    // Appends one realistic cycle at the tool clock's current time: file "YYYYMMDD\NNNNNN",
    // counters, operating time, battery and the live flags follow.
    void recordCycle();
    // Whether the tool records a cycle every 20 s of clock time while it is being talked to
    // (on for the demo scenario).
    void setCycleRecording(bool on);
    bool cycleRecording() const { return cycleRecording_; }

    SimScenario scenario() const { return scenario_; }

private:
    void chargeLatency();
    void leaveBus(std::uint64_t backAfterMs);
    void resetWire();
    std::int64_t toolNowMs(std::uint64_t tick) const;
    // Sets the tool clock in its own plain local time, which knows no daylight-saving gaps.
    void setToolMs(std::int64_t naiveMs);
    // Uses the first armed fault of mode that applies to code once.
    bool takeInjection(SimFailure mode, std::uint8_t code);
    // Counts one request for the planned faults and arms those that are due; false when one of
    // them took the tool off the bus.
    bool armPlannedFaults(std::uint8_t code);
    void setUpCommands();
    void execute(const Payload& request, Payload& reply);
    void answerInfo(Payload& reply);
    void answerText(Payload& reply, const std::string& text, std::uint8_t code);
    bool answerParamRead(const Payload& request, Payload& reply);
    bool answerParamWrite(const Payload& request);
    bool answerSetDate(const Payload& request);
    bool answerSetTime(const Payload& request);
    void finishFirmware();
    void updateServiceWarning();

    // Scenario content (SimScenario.cpp).
    void loadScenario(SimScenario scenario);
    void writeCycle(std::int64_t naiveMs, bool history);

    Clock& clock_;
    std::unique_ptr<SimLatency> latency_;
    SimScenario scenario_;
    std::array<SimCommand, 256> commands_;

    // wire
    Payload current_{};
    Payload previous_{};
    int busyPolls_ = 0;
    int stalePolls_ = 0;
    SimFaults faults_;
    std::vector<SimFaultPlan> planned_;
    bool stalled_ = false;
    bool shortAnswer_ = false;
    std::vector<Payload> received_;
    bool recordRequests_ = true;

    // timing
    std::int64_t latencyNs_ = 0;

    // presence
    bool plugged_ = true;
    std::uint64_t backAtTick_ = 0;
    std::uint64_t generation_ = 0;
    bool bootloader_ = false;

    // clock: naive local milliseconds since 1970 at tick clockBaseTick_
    std::int64_t clockBaseMs_ = 0;
    std::uint64_t clockBaseTick_ = 0;

    SimInfo info_;
    SimBoard board_{clock_, info_};

    SimParameterBytes committed_{};
    SimParameterBytes staged_{};
    int layout_ = 3;

    SimWarranty warranty_;
    std::pair<std::uint32_t, std::uint32_t> calibration_{0, 0};
    bool calibrationRun_ = false;

    SimDataStore store_;

    std::map<int, SimFlashPage> flash_;
    SimFlashPage pageBuffer_{};

    bool cycleRecording_ = false;
    std::uint64_t lastCycleTick_ = 0;
    std::mt19937 rng_;
};

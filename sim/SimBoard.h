// The tool's controller board as the end-of-line test adapter sees it: two LEDs, the motor driver,
// standby, the push button and the adapter's over-current button, both worked by a simulated
// operator, and the faults a test can give the board. SimulatedTool hands it the test commands and
// lets it see every request and reply.
#pragma once

#include "link/Usbhidinterface.h"

#include <bitset>
#include <cstdint>
#include <utility>

class Clock;
struct SimInfo;

// What the motor test commands make the board draw and report.
struct SimMotorModel {
    std::uint16_t runCurrentRight = 262;
    std::uint16_t runCurrentLeft = 248;
    std::uint8_t hallPeriodRight = 78;
    std::uint8_t hallPeriodLeft = 81;
    std::uint16_t overcurrentLoad = 2460;  // while the adapter's overcurrent button is held
};

namespace SimMotorMode {
inline constexpr std::uint8_t Stop = 1;
inline constexpr std::uint8_t Right = 7;
inline constexpr std::uint8_t Left = 9;
}  // namespace SimMotorMode

enum class SimBoardFault {
    ButtonNeverReleased,     // the push button's contact sticks closed
    ButtonNeverPressed,      // the push button's contact never closes
    ClockStopped,            // the real-time clock does not run: the information block's clock stands still
    CardReadBackWrong,       // the data card returns its second byte as 'Z'
    CardFormatRefused,       // 0x11 fails
    CardWriteRefused,        // 0x32 fails
    CardOpenRefused,         // 0x34 fails
    CardReadRefused,         // 0x31 fails
    MotorRefused,            // 0x71 fails
    InfoFailsUnderLoad,      // 0x01 fails while the motor runs (the supply sags)
    NoOvercurrent,           // the over-current button does not raise the current
    Count
};

class SimBoard {
public:
    // The operator's timing: a rapid series of status reads (each within PollGapMs of the last)
    // with the motor stopped is a test waiting for the push button; the operator pushes it
    // ButtonPressAfterMs into the series and lets go ButtonHoldMs later, once per series. While
    // the motor runs right, the operator holds the over-current button from
    // OvercurrentAfterMs after the start for OvercurrentHoldMs, once per run.
    static constexpr std::uint64_t PollGapMs = 250;
    static constexpr std::uint64_t ButtonPressAfterMs = 600;
    static constexpr std::uint64_t ButtonHoldMs = 300;
    static constexpr std::uint64_t OvercurrentAfterMs = 700;
    static constexpr std::uint64_t OvercurrentHoldMs = 1000;

    // info: the tool's live values; the board writes button state, motor current and Hall period.
    SimBoard(Clock& clock, SimInfo& info);

    // --- hooks for SimulatedTool ---------------------------------------------------------------
    // Every request the firmware executes passes here first: the operator acts, standby ends.
    void beforeRequest(std::uint8_t code);
    // Answers 0x70..0x72 and refuses what a fault refuses; true when the request was handled.
    bool execute(const Payload& request, Payload& reply);
    // Every successful reply passes here: the board's faults show in it.
    void afterReply(const Payload& request, Payload& reply);
    // Power-up, restart or bootloader entry: motor stopped, standby left, LEDs off.
    void powerUp();

    // --- state ---------------------------------------------------------------------------------
    SimMotorModel& motorModel() { return motor_; }
    std::uint8_t motorMode() const { return motorMode_; }
    bool standby() const { return standby_; }
    std::pair<std::uint8_t, std::uint8_t> ledStates() const { return leds_; }
    void setOvercurrentButton(bool pressed);
    bool overcurrentButton() const { return overcurrentButton_; }

    // The simulated operator at the adapter (present unless switched off).
    void setOperatorPresent(bool present) { operatorPresent_ = present; }
    bool operatorPresent() const { return operatorPresent_; }

    void setFault(SimBoardFault fault, bool on = true);
    bool hasFault(SimBoardFault fault) const { return faults_.test(static_cast<std::size_t>(fault)); }
    void clearFaults();

private:
    void applyMotor();
    void operate(std::uint64_t tick);
    bool refused(std::uint8_t code) const;

    Clock& clock_;
    SimInfo& info_;
    SimMotorModel motor_;
    std::uint8_t motorMode_ = SimMotorMode::Stop;
    bool overcurrentButton_ = false;
    bool standby_ = false;
    std::pair<std::uint8_t, std::uint8_t> leds_{0, 0};
    std::bitset<static_cast<std::size_t>(SimBoardFault::Count)> faults_;

    // operator
    bool operatorPresent_ = true;
    bool haveLastRead_ = false;
    std::uint64_t lastReadTick_ = 0;
    bool series_ = false;
    std::uint64_t seriesStart_ = 0;
    bool buttonHeld_ = false;    // the operator's finger on the push button
    bool buttonDone_ = false;    // pushed once in this series
    bool buttonSeen_ = false;    // a status read has reported the press being held
    std::uint64_t rightSince_ = 0;
    bool overcurrentHeld_ = false;
    bool overcurrentDone_ = false;
    bool overcurrentSeen_ = false;

    // the stopped clock: the seconds etc. of the first reply after it stopped
    bool clockFrozen_ = false;
    std::array<std::uint8_t, 7> frozenClock_{};
};

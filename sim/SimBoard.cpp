// The simulated controller board in its test adapter, and the operator standing at it.
#include "sim/SimBoard.h"

#include "platform/Clock.h"
#include "sim/SimulatedTool.h"

#include <algorithm>

namespace {

constexpr std::uint8_t StatusFailed = 0x02;

// Request layouts of the test commands.
constexpr std::size_t ArgCount = 1;
// Byte 1 of a test request holds its argument count, and the arguments start at byte 2.
constexpr std::size_t Arg0 = 2;
constexpr std::size_t Arg1 = 3;

// Reply layouts the faults touch.
constexpr std::size_t ClockFirst = 31;  // day .. second, bytes 31..37
// In a file-read reply, byte 2 holds the byte count and the data starts at byte 3.
constexpr std::size_t ReadCount = 2;
constexpr std::size_t ReadData = 3;
constexpr std::uint8_t CorruptByte = 'Z';

// A refusal zeroes the whole reply and puts ReplyBusy at byte 0. Because that byte differs from
// the request code, afterReply leaves the reply alone.
void refuse(Payload& reply)
{
    reply.fill(0);
    reply[0] = ReplyBusy;
    reply[1] = StatusFailed;
}

constexpr std::uint8_t code(Cmd c) { return static_cast<std::uint8_t>(c); }

// The operator's hand on a button pressed at `from` and let go holdMs later, once. A press that no
// status read has reported yet (seen) is held on, as a person keeps pressing until the tester
// reacts: a poll slowed down by a busy machine never misses it.
bool holding(std::uint64_t tick, std::uint64_t from, std::uint64_t holdMs, bool seen, bool& done)
{
    if (tick < from)
        return false;
    if (tick >= from + holdMs && seen) {
        done = true;
        return false;
    }
    return true;
}

}  // namespace

SimBoard::SimBoard(Clock& clock, SimInfo& info) : clock_(clock), info_(info) {}

void SimBoard::powerUp()
{
    // Only the motor, standby and LEDs are reset. Faults and the operator's progress carry over.
    motorMode_ = SimMotorMode::Stop;
    standby_ = false;
    leds_ = {0, 0};
    applyMotor();
}

void SimBoard::setFault(SimBoardFault fault, bool on)
{
    // Switching ClockStopped off unfreezes the clock, so switching it on again captures a fresh
    // time. The two button faults take effect at once, and NoOvercurrent recomputes the current
    // either way.
    faults_.set(static_cast<std::size_t>(fault), on);
    if (fault == SimBoardFault::ClockStopped && !on)
        clockFrozen_ = false;
    if (fault == SimBoardFault::ButtonNeverReleased && on)
        info_.ButtonState = 1;
    if (fault == SimBoardFault::ButtonNeverPressed && on)
        info_.ButtonState = 0;
    if (fault == SimBoardFault::NoOvercurrent)
        applyMotor();
}

void SimBoard::clearFaults()
{
    faults_.reset();
    clockFrozen_ = false;
    applyMotor();
}

void SimBoard::setOvercurrentButton(bool pressed)
{
    overcurrentButton_ = pressed;
    applyMotor();
}

void SimBoard::applyMotor()
{
    // The button raises the current only while the motor runs. A stopped motor reports zero
    // current and zero Hall period whatever the button does.
    const bool raised = overcurrentButton_ && !hasFault(SimBoardFault::NoOvercurrent);
    switch (motorMode_) {
    case SimMotorMode::Right:
        info_.MotorCurrent = raised ? motor_.overcurrentLoad : motor_.runCurrentRight;
        info_.HallPeriod = motor_.hallPeriodRight;
        break;
    case SimMotorMode::Left:
        info_.MotorCurrent = raised ? motor_.overcurrentLoad : motor_.runCurrentLeft;
        info_.HallPeriod = motor_.hallPeriodLeft;
        break;
    default:
        info_.MotorCurrent = 0;
        info_.HallPeriod = 0;
        break;
    }
}

void SimBoard::beforeRequest(std::uint8_t requestCode)
{
    if (standby_ && requestCode != code(Cmd::TestStandby))
        standby_ = false;  // any request wakes the board
    const std::uint64_t tick = clock_.tickMs();
    if (requestCode == code(Cmd::GetInfo)) {
        // Example: reads at 0, 200 and 400 ms. The read at 200 starts a series whose start is 0,
        // so the press comes from 600. A gap over PollGapMs ends the series.
        const bool rapid = haveLastRead_ && tick - lastReadTick_ <= PollGapMs;
        // A new series clears done and seen, so the operator presses once per series.
        if (rapid && !series_) {
            series_ = true;
            seriesStart_ = lastReadTick_;
            buttonDone_ = false;
            buttonSeen_ = false;
        } else if (!rapid) {
            series_ = false;
        }
        haveLastRead_ = true;
        lastReadTick_ = tick;
    }
    // The operator acts before every request, not only before status reads, so timed presses
    // advance with any traffic.
    operate(tick);
    // This read's reply shows what operate() just set.
    if (requestCode == code(Cmd::GetInfo)) {
        // The seen flags latch only on status reads, because only that reply carries the button
        // states.
        buttonSeen_ = buttonSeen_ || buttonHeld_;
        overcurrentSeen_ = overcurrentSeen_ || overcurrentHeld_;
    }
}

void SimBoard::operate(std::uint64_t tick)
{
    // The push button: only while a test visibly waits and the motor is still.
    bool holdButton = false;
    // buttonHeld_ keeps a started press going after the series ends. If the motor starts, the
    // press is dropped.
    if (operatorPresent_ && (series_ || buttonHeld_) && motorMode_ == SimMotorMode::Stop && !buttonDone_)
        holdButton = holding(tick, seriesStart_ + ButtonPressAfterMs, ButtonHoldMs, buttonSeen_, buttonDone_);
    if (holdButton != buttonHeld_) {
        buttonHeld_ = holdButton;
        info_.ButtonState = holdButton ? 1 : 0;
    }
    // The button faults are applied after the operator on every call, so they always win.
    if (hasFault(SimBoardFault::ButtonNeverReleased))
        info_.ButtonState = 1;
    if (hasFault(SimBoardFault::ButtonNeverPressed))
        info_.ButtonState = 0;

    // The over-current button: once per right run, a little after the start.
    bool holdOvercurrent = false;
    // rightSince_ is set in execute when the motor enters Right. overcurrentDone_ limits the press
    // to one per run.
    if (operatorPresent_ && motorMode_ == SimMotorMode::Right && !overcurrentDone_)
        holdOvercurrent = holding(tick, rightSince_ + OvercurrentAfterMs, OvercurrentHoldMs, overcurrentSeen_,
                                  overcurrentDone_);
    if (holdOvercurrent != overcurrentHeld_) {
        overcurrentHeld_ = holdOvercurrent;
        setOvercurrentButton(holdOvercurrent);
    }
}

bool SimBoard::refused(std::uint8_t requestCode) const
{
    // Each fault refuses one command code. InfoFailsUnderLoad refuses status reads only while the
    // motor is not stopped.
    switch (static_cast<Cmd>(requestCode)) {
    case Cmd::FormatStore:
        return hasFault(SimBoardFault::CardFormatRefused);
    case Cmd::FileWrite:
        return hasFault(SimBoardFault::CardWriteRefused);
    case Cmd::FileOpenSized:
        return hasFault(SimBoardFault::CardOpenRefused);
    case Cmd::FileRead:
        return hasFault(SimBoardFault::CardReadRefused);
    case Cmd::TestMotor:
        return hasFault(SimBoardFault::MotorRefused);
    case Cmd::GetInfo:
        return hasFault(SimBoardFault::InfoFailsUnderLoad) && motorMode_ != SimMotorMode::Stop;
    default:
        return false;
    }
}

bool SimBoard::execute(const Payload& request, Payload& reply)
{
    const std::uint8_t requestCode = request[0];
    // A refused request still returns true, so the caller does not answer it in another way.
    if (refused(requestCode)) {
        refuse(reply);
        return true;
    }
    switch (static_cast<Cmd>(requestCode)) {
    case Cmd::TestLeds:
        // The LED test needs exactly two arguments.
        if (request[ArgCount] != 2) {
            refuse(reply);
            return true;
        }
        leds_ = {request[Arg0], request[Arg1]};
        return true;
    case Cmd::TestMotor: {
        const std::uint8_t mode = request[Arg0];
        // The motor test needs exactly one argument, and the mode must be Stop, Right or Left.
        if (request[ArgCount] != 1 || (mode != SimMotorMode::Stop && mode != SimMotorMode::Right && mode != SimMotorMode::Left)) {
            refuse(reply);
            return true;
        }
        // Only a change into Right restarts the over-current timing. A repeated Right command
        // keeps the running one.
        if (mode == SimMotorMode::Right && motorMode_ != SimMotorMode::Right) {
            rightSince_ = clock_.tickMs();
            overcurrentDone_ = false;
            overcurrentSeen_ = false;
        }
        motorMode_ = mode;
        // Leaving Right drops a held over-current button, so the new mode starts with its normal
        // current.
        if (mode != SimMotorMode::Right && overcurrentHeld_) {
            overcurrentHeld_ = false;
            overcurrentButton_ = false;
        }
        applyMotor();
        return true;
    }
    case Cmd::TestStandby:
        if (request[ArgCount] != 0) {
            refuse(reply);
            return true;
        }
        // Standby stops the motor first. beforeRequest ends standby at the next request that is
        // not a standby command.
        motorMode_ = SimMotorMode::Stop;
        applyMotor();
        standby_ = true;
        return true;
    default:
        // Codes other than the three test commands are not handled here and are left to the
        // caller.
        return false;
    }
}

void SimBoard::afterReply(const Payload& request, Payload& reply)
{
    if (reply[0] != request[0])
        return;  // a failure reply carries nothing of the board
    switch (static_cast<Cmd>(request[0])) {
    case Cmd::GetInfo:
        if (hasFault(SimBoardFault::ClockStopped)) {
            // The first successful status reply after the fault is set supplies the seven clock
            // bytes. Every later reply gets those bytes written over it until the fault is
            // cleared.
            if (!clockFrozen_) {
                std::copy_n(reply.begin() + ClockFirst, frozenClock_.size(), frozenClock_.begin());
                clockFrozen_ = true;
            }
            std::copy(frozenClock_.begin(), frozenClock_.end(), reply.begin() + ClockFirst);
        }
        return;
    case Cmd::FileRead:
        // The corruption is applied only when at least two bytes were read, and it replaces the
        // second data byte.
        if (hasFault(SimBoardFault::CardReadBackWrong) && reply[ReadCount] >= 2)
            reply[ReadData + 1] = CorruptByte;
        return;
    default:
        return;
    }
}

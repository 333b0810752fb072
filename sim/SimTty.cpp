// The serial device model and its openers.
#include "sim/SimTty.h"

#include "platform/Clock.h"
#include "sim/SimController.h"
#include "sim/SimControllerLine.h"

#include <algorithm>

SimTty::SimTty(Clock& clock, Kind kind, SimController* controller)
    : clock_(clock), kind_(kind), controller_(controller)
{
    if (kind_ == Kind::PseudoTerminal)
        settings_.baud = 38400;
}

std::uint64_t SimTty::nowUs() const { return simLineNowUs(clock_, subMsUs_); }
std::uint64_t SimTty::tickMs() const { return clock_.tickMs(); }
void SimTty::advanceTo(std::uint64_t us) { simLineAdvanceTo(clock_, subMsUs_, us); }

// Counts one start bit, the data bits, a parity bit when parity is set, and the stop bits, then
// rounds the time up to a whole microsecond. For example, at 9600 baud with 8E1 this is 11 bits:
// (11000000 + 9599) / 9600 = 1146 µs.
std::uint64_t SimTty::byteUs() const
{
    // A pseudo-terminal sets no pace, and a baud of zero or below also yields 0, which keeps the
    // division below from dividing by zero.
    if (kind_ == Kind::PseudoTerminal || settings_.baud <= 0)
        return 0;
    const unsigned bits = 1u + static_cast<unsigned>(settings_.dataBits) + (settings_.parity != SerialParity::None ? 1u : 0u) +
                          static_cast<unsigned>(settings_.stopBits);
    return (std::uint64_t{bits} * 1000000u + static_cast<unsigned>(settings_.baud) - 1) / static_cast<unsigned>(settings_.baud);
}

bool SimTty::framingMatches() const
{
    if (kind_ == Kind::PseudoTerminal)
        return true;  // bytes pass as they are: there is no UART between
    // Only 8 data bits, even parity and 1 stop bit are heard. A USB adapter left at its starting
    // 8N1 settings is not heard until the host applies 8E1.
    return settings_.dataBits == 8 && settings_.parity == SerialParity::Even && settings_.stopBits == 1;
}

// Refused on a pseudo-terminal. A state equal to the current one succeeds without adding to the
// history or calling the controller, so lineHistory holds only real changes.
bool SimTty::setLines(ModemLines l)
{
    if (!hasModemLines())
        return false;
    if (l == lines_)
        return true;
    lines_ = l;
    history_.push_back(l);
    if (controller_)
        controller_->setLines(l.dtr, l.rts, nowUs());
    return true;
}

bool SimTty::open(const std::string& name)
{
    // The name is recorded before any check, so refused attempts appear too.
    opened.push_back(name);
    // Fails when told to refuse, when already open (one opener at a time), on an empty name, or
    // when path is set and the name differs from it.
    if (refuseOpen || open_ || name.empty() || (!path.empty() && name != path))
        return false;
    open_ = true;
    // The kernel raises both lines on every open of a line with a baud rate.
    if (hasModemLines())
        setLines({true, true});
    return true;
}

void SimTty::close()
{
    // Closing a closed device does nothing, so no extra hang-up shows in the history.
    if (!open_)
        return;
    open_ = false;
    // Hang-up on close, which raw mode leaves set.
    if (hasModemLines())
        setLines({false, false});
}

bool SimTty::apply(const SerialSettings& s)
{
    static constexpr int rates[] = {1200, 2400, 4800, 9600, 19200, 38400, 57600, 115200, 230400};
    // The baud must be one of the listed rates, data bits must be 5 to 8, and stop bits must be 1
    // or 2. Parity is not checked here. On refusal the previous settings stay in force.
    if (std::find(std::begin(rates), std::end(rates), s.baud) == std::end(rates) || s.dataBits < 5 || s.dataBits > 8 ||
        (s.stopBits != 1 && s.stopBits != 2))
        return false;
    settings_ = s;
    if (kind_ == Kind::PseudoTerminal)
        settings_.parity = SerialParity::None;  // dropped without a word, as the pty driver does
    return true;
}

bool SimTty::write(std::span<const std::uint8_t> data)
{
    const std::uint64_t now = nowUs();
    const std::uint64_t each = byteUs();
    const bool heard = framingMatches();
    for (std::uint8_t b : data) {
        // Each byte finishes one byte time after the later of now and the end of the previous
        // byte, so a burst queues on the wire. With now at 0 and 1146 µs per byte, three bytes end
        // at 1146, 2292 and 3438. The clock itself is not moved by a write.
        rxFree_ = std::max(rxFree_, now) + each;
        if (controller_ && heard)
            controller_->receive(std::span<const std::uint8_t>(&b, 1), rxFree_);
    }
    // Counts every byte sent, including those the controller could not hear.
    toController_ += data.size();
    return true;
}

int SimTty::readByte(std::uint8_t& byte, unsigned timeoutMs)
{
    const std::uint64_t now = nowUs();
    // The timeout is converted to microseconds from the current wire time. For example, 100 ms
    // from 0 gives a limit of 100000.
    const std::uint64_t limit = now + std::uint64_t{timeoutMs} * 1000u;
    if (controller_) {
        if (const auto due = controller_->nextAnswerDue()) {
            // The answer byte starts when the controller has it due, or when the previous byte to
            // the host has finished if that is later, and it takes one byte time to cross.
            const std::uint64_t arrives = std::max(*due, txFree_) + byteUs();
            if (arrives <= limit) {
                // The clock moves only as far as the byte's arrival, so a read does not consume
                // its whole timeout when an answer comes in time.
                advanceTo(arrives);
                const std::optional<std::uint8_t> b = controller_->takeAnswer(*due);
                // Records when the host side of the wire is free again, so the next answer byte
                // queues behind this one.
                txFree_ = std::max(arrives, now);
                // Framed otherwise than the host reads, the byte arrives as garbage.
                byte = framingMatches() ? *b : static_cast<std::uint8_t>(*b ^ 0x5A);
                ++toHost_;
                return 1;
            }
        }
    }
    // With no answer due inside the timeout, the whole timeout elapses on the clock and 0 reports
    // that nothing was read.
    advanceTo(limit);
    return 0;
}

void SimTty::discardInput()
{
    if (!controller_)
        return;
    // Calls takeAnswer with the current wire time until it yields nothing. The clock is not
    // advanced.
    while (controller_->takeAnswer(nowUs())) {
    }
}

bool SimTtyPort::open(const std::string& device)
{
    // Releasing this port's own earlier opening first means a reopen lowers and then raises the
    // lines again.
    close();
    mine_ = tty_.open(device);
    return mine_;
}

void SimTtyPort::close()
{
    // Only the port that opened the device closes it, so a port whose open failed cannot hang up
    // another opener's line.
    if (mine_)
        tty_.close();
    mine_ = false;
}

std::optional<ModemLines> SimTtyPort::modemLines()
{
    if (!mine_ || !tty_.hasModemLines())
        return std::nullopt;
    return tty_.lines();
}

// Keeps the current RTS (and, in setRts, the current DTR) while changing one line. Both fail when
// this port does not hold the device or the device has no modem lines.
bool SimTtyPort::setDtr(bool on) { return mine_ && tty_.setLines({on, tty_.lines().rts}); }
bool SimTtyPort::setRts(bool on) { return mine_ && tty_.setLines({tty_.lines().dtr, on}); }

// The operating system's serial device as a program sees it, modelled apart from the program: an
// open raises DTR and RTS and the last close lowers them (hang-up on close); the line settings stay
// on the device between opens; a pseudo-terminal has no modem lines and keeps no parity; a USB
// serial adapter has both, and its UART frames every byte with the settings in force, at their
// baud rate. The device's far side is the simulated controller: its reset and boot pins follow the
// device's line state whatever changed it, and it hears only bytes framed as its UART expects.
#pragma once

#include "platform/serial/SerialPort.h"

#include <cstdint>
#include <string>
#include <vector>

class Clock;
class SimController;

class SimTty {
public:
    enum class Kind {
        PseudoTerminal,  // no modem lines, no parity, no line pace
        UsbAdapter,      // DTR and RTS wired to the board, bytes at the set baud rate and framing
    };
    // controller: what the device is wired to (may be null: nothing answers).
    SimTty(Clock& clock, Kind kind, SimController* controller);

    Kind kind() const { return kind_; }
    bool hasModemLines() const { return kind_ == Kind::UsbAdapter; }
    const SerialSettings& settings() const { return settings_; }
    ModemLines lines() const { return lines_; }
    // Every line state the device went through, whatever changed it (open, a call, close).
    const std::vector<ModemLines>& lineHistory() const { return history_; }
    bool isOpen() const { return open_; }

    // The device's name; empty: it answers to any name (the adapter is whichever port is set up).
    std::string path;
    // Opening fails (no such device, or no permission).
    bool refuseOpen = false;
    // Every name an open asked for.
    std::vector<std::string> opened;

    // Bytes that crossed the wire each way, and the wire's time in microseconds.
    std::uint64_t bytesToController() const { return toController_; }
    std::uint64_t bytesToHost() const { return toHost_; }
    std::uint64_t nowUs() const;

private:
    friend class SimTtyPort;
    bool open(const std::string& name);
    void close();
    bool apply(const SerialSettings& s);
    bool setLines(ModemLines l);
    bool write(std::span<const std::uint8_t> data);
    int readByte(std::uint8_t& byte, unsigned timeoutMs);
    void discardInput();
    std::uint64_t tickMs() const;

    void advanceTo(std::uint64_t us);
    // Microseconds one byte takes on the wire with the settings in force; 0 on a pseudo-terminal.
    std::uint64_t byteUs() const;
    // Whether the controller's UART (8 data bits, even parity, 1 stop bit) reads what is sent.
    bool framingMatches() const;

    Clock& clock_;
    Kind kind_;
    SimController* controller_;
    SerialSettings settings_{9600, 8, SerialParity::None, 1};  // what a device starts with
    ModemLines lines_;
    std::vector<ModemLines> history_;
    bool open_ = false;
    std::uint64_t rxFree_ = 0, txFree_ = 0;
    std::uint64_t subMsUs_ = 0;
    std::uint64_t toController_ = 0, toHost_ = 0;
};

// One opener of a SimTty: what the program or the bootloader library holds.
class SimTtyPort final : public SerialPort {
public:
    explicit SimTtyPort(SimTty& tty) : tty_(tty) {}
    ~SimTtyPort() override { close(); }
    bool open(const std::string& device) override;
    void close() override;
    bool isOpen() const override { return mine_; }
    bool applySettings(const SerialSettings& settings) override { return mine_ && tty_.apply(settings); }
    bool setTimeouts(const SerialTimeouts&) override { return mine_; }
    std::optional<ModemLines> modemLines() override;
    bool setDtr(bool on) override;
    bool setRts(bool on) override;
    bool write(std::span<const std::uint8_t> data) override { return mine_ && tty_.write(data); }
    int readByte(std::uint8_t& byte, unsigned timeoutMs) override { return mine_ ? tty_.readByte(byte, timeoutMs) : -1; }
    void discardInput() override
    {
        if (mine_)
            tty_.discardInput();
    }
    std::uint64_t tickMs() override { return tty_.tickMs(); }

private:
    SimTty& tty_;
    bool mine_ = false;
};

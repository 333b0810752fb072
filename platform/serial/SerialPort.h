// A serial port as the program and the bootloader library use it: open, close, line settings, the
// modem lines DTR and RTS, bytes in and out with a bounded wait. No Qt, so that the shared
// bootloader library can carry it (built position-independent). PosixSerialPort is the product's;
// a Windows one (the Win32 comm API) fits the same calls.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>

enum class SerialParity { None, Even, Odd };

struct SerialSettings {
    int baud = 57600;
    int dataBits = 8;  // 5..8
    SerialParity parity = SerialParity::Even;
    int stopBits = 1;  // 1 or 2
    bool operator==(const SerialSettings&) const = default;
};

struct ModemLines {
    bool dtr = false;
    bool rts = false;
    bool operator==(const ModemLines&) const = default;
};

// Time-outs a driver keeps for the next opener (Windows COMMTIMEOUTS); POSIX ports keep none.
struct SerialTimeouts {
    unsigned readIntervalMs = 0;
    unsigned msPerByte = 0;
    unsigned totalConstantMs = 0;
};

class SerialPort {
public:
    virtual ~SerialPort() = default;

    // Opens the device for reading and writing, exclusively, raw (no echo, no line editing, no
    // handshake driving DTR or RTS). What the open does to the modem lines is the operating
    // system's: POSIX raises DTR and RTS on every open. False when it cannot be opened.
    virtual bool open(const std::string& device) = 0;
    // Nothing happens when the port is not open.
    virtual void close() = 0;
    virtual bool isOpen() const = 0;

    // False when the port refuses them; what a device cannot carry (parity on a pseudo-terminal)
    // it may drop without refusing, as the operating system does.
    virtual bool applySettings(const SerialSettings& settings) = 0;
    virtual bool setTimeouts(const SerialTimeouts& timeouts) = 0;

    // The lines as they are now; nullopt on a port without modem lines (a pseudo-terminal) or
    // when none is open.
    virtual std::optional<ModemLines> modemLines() = 0;
    // Sets or clears one line; false on a port without modem lines.
    virtual bool setDtr(bool on) = 0;
    virtual bool setRts(bool on) = 0;
    // DTR first, then RTS.
    bool setModemLines(bool dtr, bool rts) { return setDtr(dtr) && setRts(rts); }

    // Writes all bytes within a bound; false when the line fails or stalls.
    virtual bool write(std::span<const std::uint8_t> data) = 0;
    // 1: byte set; 0: nothing came within timeoutMs; -1: the line failed.
    virtual int readByte(std::uint8_t& byte, unsigned timeoutMs) = 0;
    // Throws away what has arrived and not been read.
    virtual void discardInput() = 0;
    // A monotonic millisecond count on the port's own time base; it has moved on by the time-out
    // whenever readByte has timed out.
    virtual std::uint64_t tickMs() = 0;
};

// The platform's device for port number n ("COMn"): COMn on Windows ("\\.\COMn" beyond 9),
// /dev/ttyS(n-1) elsewhere; empty for a number outside 1..255.
std::string serialDeviceForPort(int n);

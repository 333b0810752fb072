// SerialPort on a POSIX terminal device (termios, modem-control ioctls, poll).
#pragma once

#include "platform/serial/SerialPort.h"

class PosixSerialPort final : public SerialPort {
public:
    ~PosixSerialPort() override;
    bool open(const std::string& device) override;
    void close() override;
    bool isOpen() const override { return fd_ >= 0; }
    bool applySettings(const SerialSettings& settings) override;
    // POSIX drivers keep no time-outs: every wait here is bounded by its caller.
    bool setTimeouts(const SerialTimeouts&) override { return isOpen(); }
    std::optional<ModemLines> modemLines() override;
    bool setDtr(bool on) override;
    bool setRts(bool on) override;
    bool write(std::span<const std::uint8_t> data) override;
    int readByte(std::uint8_t& byte, unsigned timeoutMs) override;
    void discardInput() override;
    std::uint64_t tickMs() override;

private:
    bool setLine(int bit, bool on);

    int fd_ = -1;
    std::uint8_t buffer_[256] = {};
    std::size_t have_ = 0, next_ = 0;
};

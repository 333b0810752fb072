// The POSIX serial port. Opening a terminal raises DTR and RTS (the kernel does it on every open);
// whoever needs them low clears them after the open.
#include "platform/serial/PosixSerialPort.h"

#ifndef _WIN32

#include <algorithm>
#include <cerrno>
#include <ctime>
#include <fcntl.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

namespace {

// Maps a baud rate to its termios constant by exact match only; any other rate, such as 14400,
// gives false, and applySettings then refuses the settings.
bool speedOf(int baud, speed_t& speed)
{
    struct Rate { int baud; speed_t speed; };
    static constexpr Rate rates[] = {{1200, B1200},   {2400, B2400},   {4800, B4800},   {9600, B9600},
                                     {19200, B19200}, {38400, B38400}, {57600, B57600}, {115200, B115200},
                                     {230400, B230400}};
    for (const Rate& r : rates)
        if (r.baud == baud) {
            speed = r.speed;
            return true;
        }
    return false;
}

}  // namespace

PosixSerialPort::~PosixSerialPort() { close(); }

bool PosixSerialPort::open(const std::string& device)
{
    // Closing first drops the bytes buffered from a previous line and releases its exclusive
    // claim.
    close();
    // O_NONBLOCK makes reads and writes return at once, so every wait below goes through poll with
    // a deadline; O_NOCTTY keeps the device from becoming the process's controlling terminal.
    const int fd = ::open(device.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0)
        return false;
    termios t{};
    // Not a terminal: not a serial port. Exclusive, so that nobody else talks on the line.
    if (::tcgetattr(fd, &t) != 0 || ::ioctl(fd, TIOCEXCL) != 0) {
        ::close(fd);
        return false;
    }
    ::cfmakeraw(&t);
    // Raw mode with neither hardware nor XON/XOFF flow control. VMIN and VTIME at zero, together
    // with O_NONBLOCK, make read return whatever has arrived.
    t.c_cflag &= ~static_cast<tcflag_t>(CRTSCTS);
    t.c_cflag |= CREAD | CLOCAL;
    t.c_iflag &= ~static_cast<tcflag_t>(IXON | IXOFF | IXANY);
    t.c_cc[VMIN] = 0;
    t.c_cc[VTIME] = 0;
    if (::tcsetattr(fd, TCSANOW, &t) != 0) {
        ::close(fd);
        return false;
    }
    fd_ = fd;
    // Bytes that reached the line before this open are thrown away.
    discardInput();
    return true;
}

void PosixSerialPort::close()
{
    if (fd_ >= 0) {
        ::ioctl(fd_, TIOCNXCL);
        ::close(fd_);
    }
    fd_ = -1;
    have_ = next_ = 0;
}

bool PosixSerialPort::applySettings(const SerialSettings& s)
{
    speed_t speed{};
    // Data bits are limited to 5 to 8 because they index sizes below; stop bits must be 1 or 2.
    if (fd_ < 0 || !speedOf(s.baud, speed) || s.dataBits < 5 || s.dataBits > 8 || (s.stopBits != 1 && s.stopBits != 2))
        return false;
    termios t{};
    if (::tcgetattr(fd_, &t) != 0)
        return false;
    t.c_cflag &= ~static_cast<tcflag_t>(CSIZE | PARENB | PARODD | CSTOPB | CRTSCTS);
    static constexpr tcflag_t sizes[] = {CS5, CS6, CS7, CS8};
    // For example, 8 data bits give sizes[3], which is CS8.
    t.c_cflag |= sizes[s.dataBits - 5] | CREAD | CLOCAL;
    if (s.parity != SerialParity::None)
        t.c_cflag |= PARENB | (s.parity == SerialParity::Odd ? PARODD : 0);
    if (s.stopBits == 2)
        t.c_cflag |= CSTOPB;
    // A pseudo-terminal keeps no parity and says nothing about it: what it carries needs none.
    return ::cfsetispeed(&t, speed) == 0 && ::cfsetospeed(&t, speed) == 0 && ::tcsetattr(fd_, TCSANOW, &t) == 0;
}

std::optional<ModemLines> PosixSerialPort::modemLines()
{
    int bits = 0;
    if (fd_ < 0 || ::ioctl(fd_, TIOCMGET, &bits) != 0)
        return std::nullopt;
    return ModemLines{(bits & TIOCM_DTR) != 0, (bits & TIOCM_RTS) != 0};
}

bool PosixSerialPort::setLine(int bit, bool on)
{
    // TIOCMBIS raises and TIOCMBIC lowers only the given line and leaves the others as they are.
    return fd_ >= 0 && ::ioctl(fd_, on ? TIOCMBIS : TIOCMBIC, &bit) == 0;
}

bool PosixSerialPort::setDtr(bool on) { return setLine(TIOCM_DTR, on); }
bool PosixSerialPort::setRts(bool on) { return setLine(TIOCM_RTS, on); }

bool PosixSerialPort::write(std::span<const std::uint8_t> data)
{
    if (fd_ < 0)
        return false;
    std::size_t done = 0;
    // The budget is 2000 ms plus 1 ms per byte, so 256 bytes may take up to 2256 ms.
    const std::uint64_t deadline = tickMs() + 2000 + data.size();  // a stalled line must not hang us
    while (done < data.size()) {
        const ssize_t n = ::write(fd_, data.data() + done, data.size() - done);
        if (n > 0) {
            done += static_cast<std::size_t>(n);
            continue;
        }
        // EAGAIN means the output queue is full, and a zero-byte write is treated the same way:
        // both wait for POLLOUT until the deadline.
        if (n < 0 && errno != EAGAIN && errno != EINTR)
            return false;
        const std::uint64_t now = tickMs();
        if (now >= deadline)
            return false;
        pollfd p{fd_, POLLOUT, 0};
        ::poll(&p, 1, static_cast<int>(deadline - now));
    }
    return true;
}

int PosixSerialPort::readByte(std::uint8_t& byte, unsigned timeoutMs)
{
    // Bytes left over from an earlier read are handed out first, without a system call. The result
    // is 1 for a byte, 0 on time-out and -1 on failure.
    if (next_ < have_) {
        byte = buffer_[next_++];
        return 1;
    }
    if (fd_ < 0)
        return -1;
    const std::uint64_t deadline = tickMs() + timeoutMs;
    for (;;) {
        // One read takes as much as the buffer holds, and later calls are served from it.
        const ssize_t n = ::read(fd_, buffer_, sizeof buffer_);
        if (n > 0) {
            have_ = static_cast<std::size_t>(n);
            next_ = 1;
            byte = buffer_[0];
            return 1;
        }
        if (n < 0 && errno != EAGAIN && errno != EINTR)
            return -1;
        const std::uint64_t now = tickMs();
        if (now >= deadline)
            return 0;
        pollfd p{fd_, POLLIN, 0};
        // The wait is capped at 2^30 ms so that a very large time-out still fits the int that poll
        // takes.
        const int r = ::poll(&p, 1, static_cast<int>(std::min<std::uint64_t>(deadline - now, 1u << 30)));
        if (r < 0 && errno != EINTR)
            return -1;
        // A hang-up with nothing to read (the other end of a pseudo-terminal went away) fails
        // the line instead of spinning until the deadline.
        if (r > 0 && (p.revents & (POLLERR | POLLNVAL)))
            return -1;
        if (r > 0 && (p.revents & POLLHUP) && !(p.revents & POLLIN))
            return -1;
    }
}

void PosixSerialPort::discardInput()
{
    // Both the local buffer and the kernel's input queue are emptied.
    have_ = next_ = 0;
    if (fd_ >= 0)
        ::tcflush(fd_, TCIFLUSH);
}

std::uint64_t PosixSerialPort::tickMs()
{
    timespec ts{};
    ::clock_gettime(CLOCK_MONOTONIC, &ts);
    // The monotonic clock does not jump when the wall clock is changed, so deadlines stay correct.
    return static_cast<std::uint64_t>(ts.tv_sec) * 1000u + static_cast<std::uint64_t>(ts.tv_nsec) / 1000000u;
}

#endif

// What the program reads from the tool, reported as it arrives, so that a listener (the archive)
// keeps it without a single further exchange. Calls come on the thread that made the exchange.
#pragma once

#include <QString>
#include <cstdint>
#include <span>
#include <string_view>

class ToolReadObserver {
public:
    virtual ~ToolReadObserver() = default;
    // A tool was opened; what follows belongs to this connection until disconnected().
    virtual void connected() {}
    virtual void disconnected() {}
    // The 64 reply bytes of CmdGetInfo.
    virtual void infoRead(std::span<const std::uint8_t> reply) { (void)reply; }
    virtual void versionsRead(const QString& firmware, const QString& bootloader) { (void)firmware, (void)bootloader; }
    virtual void warrantyRead(std::uint32_t day, std::uint32_t month, std::uint32_t year, std::uint32_t hour,
                              std::uint32_t minute)
    {
        (void)day, (void)month, (void)year, (void)hour, (void)minute;
    }
    // The parameter pages as read, whole pages from page 0.
    virtual void parameterPagesRead(std::span<const std::uint8_t> pages) { (void)pages; }
    // A file of the data store, read whole: its path as asked for and its bytes.
    virtual void fileRead(const QString& path, std::span<const std::uint8_t> bytes) { (void)path, (void)bytes; }
    // A diary (1 customer, 2 service) in the tool's bytes.
    virtual void diaryRead(int kind, std::string_view bytes) { (void)kind, (void)bytes; }
};

// Keeps what the program reads from a tool in the archive as it is read: the tool, a snapshot of
// the connection (the service history) and every cycle file. It listens on the link, so the window
// and the command line record alike and no exchange is added for it.
#pragma once

#include "archive/ArchiveStore.h"
#include "link/ReadObserver.h"

#include <QByteArray>
#include <QString>
#include <functional>
#include <vector>

class Clock;

class ArchiveRecorder final : public ToolReadObserver {
public:
    ArchiveRecorder(ArchiveStore& store, Clock& clock);

    // Called once per failure kind and connection with the error of a write that failed, so the
    // window can say it without repeating itself on every read.
    void setErrorSink(std::function<void(ArchiveError)> sink) { errorSink_ = std::move(sink); }

    // The serial of the connected tool once its parameter block was read; empty before.
    const QString& serial() const { return serial_; }
    ArchiveStore& store() { return store_; }

    void connected() override;
    void disconnected() override;
    void infoRead(std::span<const std::uint8_t> reply) override;
    void versionsRead(const QString& firmware, const QString& bootloader) override;
    void warrantyRead(std::uint32_t day, std::uint32_t month, std::uint32_t year, std::uint32_t hour,
                      std::uint32_t minute) override;
    void parameterPagesRead(std::span<const std::uint8_t> pages) override;
    void fileRead(const QString& path, std::span<const std::uint8_t> bytes) override;
    void diaryRead(int kind, std::string_view bytes) override;

    // "YYYYMMDD\NNNNNN" (or with '/') into day folder and file name; false for any other path.
    static bool splitCyclePath(const QString& path, QString& day, QString& name);

    // Cycles read before the tool's serial was known wait for it, up to this many.
    static constexpr std::size_t MaxPendingCycles = 256;

private:
    void saveSnapshot();
    void report(ArchiveError error);

    ArchiveStore& store_;
    Clock& clock_;
    std::function<void(ArchiveError)> errorSink_;
    QString serial_;
    QString firmware_, bootloader_;
    ArchiveSnapshot snapshot_;
    bool infoSeen_ = false;
    struct Pending {
        QString day, name;
        QByteArray bytes;
    };
    std::vector<Pending> pending_;
    std::vector<ArchiveError> reported_;
};

// Copies every cycle of the connected tool that the archive lacks. Days and names are listed with
// the tool's file commands; a cycle already archived under its name is not read again; each cycle
// is stored in its own transaction, so an interrupted run keeps what it stored and the next run
// goes on from there. No widgets: the archive page, the erase question and the command line drive
// it with their own progress display.
#pragma once

#include "archive/ArchiveStore.h"

#include <QString>
#include <QStringList>
#include <atomic>
#include <cstdint>
#include <functional>

class Clock;
class TUsbHidInterface;

struct SyncProgress {
    int done = 0;       // cycles copied or refused so far
    int total = 0;      // cycles the archive lacked when the run started
    std::int64_t bytes = 0;
    std::uint64_t elapsedMs = 0;
    // Cycles per second and the time left from the rate so far; 0 before the first cycle.
    double rate() const { return elapsedMs > 0 ? done * 1000.0 / static_cast<double>(elapsedMs) : 0.0; }
    std::uint64_t remainingMs() const
    {
        return done > 0 ? static_cast<std::uint64_t>(static_cast<double>(elapsedMs) / done * (total - done)) : 0;
    }
};

enum class SyncResult {
    Complete,     // every cycle of the tool is in the archive
    Cancelled,    // cancel() or the cancel check asked to stop; what was stored stays
    ToolLost,     // the tool stopped answering
    StoreFailed,  // the archive refused a write (full disk, damage); ArchiveStore::lastError says why
};

class Sync {
public:
    Sync(TUsbHidInterface& link, ArchiveStore& store, Clock& clock);

    // Called after the listing (done 0) and after every cycle.
    void setProgress(std::function<void(const SyncProgress&)> progress) { progress_ = std::move(progress); }
    // Asked before every read; true stops the run (a window processes its events in it).
    void setCancelCheck(std::function<bool()> check) { cancelCheck_ = std::move(check); }
    // May be called from any thread or a signal handler's flag watcher.
    void cancel() { cancelled_ = true; }

    // The serial the tool's cycles are filed under (its MaschNr).
    SyncResult run(const QString& serial);

    // After run(): what the listing found and what was done.
    int listed() const { return listed_; }
    int copied() const { return copied_; }
    int refused() const { return refused_; }   // files that are no cycle files, left on the tool
    int missing() const { return missing_; }   // cycles the archive lacked at the start

    // Cycles of the tool the archive does not hold yet, by listing only (no file is read): for the
    // command line's erase, which refuses an unsynced tool. -1 when the listing failed.
    static int countUnarchived(TUsbHidInterface& link, ArchiveStore& store, const QString& serial);
    // The day folders on the tool's data store, in the tool's order; false when an exchange failed.
    static bool listDays(TUsbHidInterface& link, QStringList& days);

private:
    bool stopRequested();

    TUsbHidInterface& link_;
    ArchiveStore& store_;
    Clock& clock_;
    std::function<void(const SyncProgress&)> progress_;
    std::function<bool()> cancelCheck_;
    std::atomic<bool> cancelled_{false};
    int listed_ = 0, copied_ = 0, refused_ = 0, missing_ = 0;
};

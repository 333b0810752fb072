// Moves an archive between a workbench's SQLite file and a service centre's PostgreSQL server (or
// between any two archives): tools, snapshots, cycles and protocols that the target lacks. Every
// cycle is its own transaction, so an interrupted copy keeps what it stored and the next run goes
// on from there; what the target holds already is neither read from the source nor written again.
#pragma once

#include "archive/ArchiveStore.h"

#include <QString>
#include <atomic>
#include <functional>
#include <vector>

struct ArchiveCopyCounts {
    int tools = 0;
    int snapshots = 0, snapshotsPresent = 0;
    int cycles = 0, cyclesPresent = 0;
    int protocols = 0, protocolsPresent = 0;
    // Protocols that got the target's next number because theirs is used there: (old, new).
    std::vector<std::pair<int, int>> renumbered;
};

class ArchiveCopy {
public:
    ArchiveCopy(ArchiveStore& from, ArchiveStore& to) : from_(from), to_(to) {}

    // Called after every cycle copied and every tool with the counts so far.
    void setProgress(std::function<void(const ArchiveCopyCounts&)> progress) { progress_ = std::move(progress); }
    // From any thread: stops after the cycle in hand.
    void cancel() { cancelled_ = true; }

    // False when a store failed (its lastError() says why; failedStore() names which) or the copy
    // was cancelled; the counts say what was done either way.
    bool run();
    const ArchiveCopyCounts& counts() const { return counts_; }
    // The store whose failure ended the run, or nullptr.
    const ArchiveStore* failedStore() const { return failed_; }
    bool cancelled() const { return cancelled_; }

private:
    bool copyTool(const ArchiveTool& tool);
    bool failedOn(const ArchiveStore& store)
    {
        failed_ = &store;
        return false;
    }

    ArchiveStore& from_;
    ArchiveStore& to_;
    std::function<void(const ArchiveCopyCounts&)> progress_;
    std::atomic<bool> cancelled_{false};
    ArchiveCopyCounts counts_;
    const ArchiveStore* failed_ = nullptr;
};

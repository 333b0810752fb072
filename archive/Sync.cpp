// Sync of the tool's cycles into the archive.
#include "archive/Sync.h"

#include "curves/CycleArchive.h"
#include "curves/CycleFile.h"
#include "link/Usbhidinterface.h"
#include "platform/Clock.h"

#include <QSet>
#include <utility>
#include <vector>

namespace {

// The tool's listing of one day, with the names the archive lacks.
struct DayWork {
    QString day;
    QStringList missing;
};

// Lists every day and its cycles; false when the tool stopped answering.
bool listMissing(TUsbHidInterface& link, ArchiveStore& store, const QString& serial, std::vector<DayWork>& work,
                 int& listed)
{
    QStringList days;
    if (!Sync::listDays(link, days))
        return false;
    listed = 0;
    for (const QString& day : days) {
        const QDate date = dayFromFolder(day);
        const QStringList names = findCycles(link, date);
        if (!link.Connected)
            return false;
        listed += static_cast<int>(names.size());
        const QStringList known = store.cycleNames(serial, day);
        const QSet<QString> have(known.begin(), known.end());
        DayWork w{day, {}};
        for (const QString& n : names)
            if (!have.contains(n))
                w.missing << n;
        if (!w.missing.isEmpty())
            work.push_back(std::move(w));
    }
    return true;
}

}  // namespace

Sync::Sync(TUsbHidInterface& link, ArchiveStore& store, Clock& clock) : link_(link), store_(store), clock_(clock) {}

bool Sync::listDays(TUsbHidInterface& link, QStringList& days)
{
    days.clear();
    QString name;
    if (!link.CmdFindFile(true, QStringLiteral("*"), name))
        return false;
    // The root holds the diaries and one folder per day; a tool that keeps answering is not
    // followed beyond what a data card can hold.
    for (int guard = 0; !name.isEmpty() && guard < 100000; ++guard) {
        if (dayFromFolder(name).isValid() && !days.contains(name))
            days << name;
        if (!link.CmdFindFile(false, QStringLiteral("*"), name))
            return false;
    }
    return true;
}

int Sync::countUnarchived(TUsbHidInterface& link, ArchiveStore& store, const QString& serial)
{
    std::vector<DayWork> work;
    int listed = 0;
    if (!listMissing(link, store, serial, work, listed))
        return -1;
    int n = 0;
    for (const DayWork& w : work)
        n += static_cast<int>(w.missing.size());
    return n;
}

bool Sync::stopRequested()
{
    if (cancelCheck_ && cancelCheck_())
        cancelled_ = true;
    return cancelled_;
}

SyncResult Sync::run(const QString& serial)
{
    listed_ = copied_ = refused_ = missing_ = 0;
    const std::uint64_t start = clock_.tickMs();
    std::vector<DayWork> work;
    if (!listMissing(link_, store_, serial, work, listed_))
        return SyncResult::ToolLost;
    for (const DayWork& w : work)
        missing_ += static_cast<int>(w.missing.size());

    SyncProgress p;
    p.total = missing_;
    if (progress_)
        progress_(p);
    // Sync stores what it reads itself; the recorder listening on the link would store it twice.
    struct Detach {
        TUsbHidInterface& link;
        ToolReadObserver* saved;
        ~Detach() { link.setReadObserver(saved); }
    } detach{link_, link_.readObserver()};
    link_.setReadObserver(nullptr);
    CycleBuffer buffer{};
    for (const DayWork& w : work) {
        for (const QString& name : w.missing) {
            if (stopRequested())
                return SyncResult::Cancelled;
            const int n = link_.ReadToolFile(cyclePath(dayFromFolder(w.day), name), buffer);
            if (n <= 0) {
                if (!link_.Connected)
                    return SyncResult::ToolLost;
                ++refused_;  // unreadable on the tool: left there, the next run tries again
            } else {
                const QByteArray bytes(reinterpret_cast<const char*>(buffer.data()), n);
                switch (store_.storeCycle(serial, w.day, name, bytes)) {
                case StoreOutcome::Added:
                case StoreOutcome::AlreadyStored:
                    ++copied_;
                    break;
                case StoreOutcome::Refused:
                    ++refused_;
                    break;
                case StoreOutcome::Failed:
                    return SyncResult::StoreFailed;
                }
                p.bytes += n;
            }
            ++p.done;
            p.elapsedMs = clock_.tickMs() - start;
            if (progress_)
                progress_(p);
        }
    }
    return SyncResult::Complete;
}

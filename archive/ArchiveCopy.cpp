// The copy between two archives, tool by tool: the target's keys are read first, so that only what
// it lacks is read from the source and written.
#include "archive/ArchiveCopy.h"

#include <QHash>
#include <QSet>

namespace {

QString cycleKey(const QString& day, const QString& name, const QString& hash)
{
    return day + QLatin1Char('/') + name + QLatin1Char('/') + hash;
}

}  // namespace

bool ArchiveCopy::run()
{
    from_.clearLastError();
    to_.clearLastError();
    const std::vector<ArchiveTool> tools = from_.tools();
    if (from_.lastError() != ArchiveError::None)
        return failedOn(from_);
    for (const ArchiveTool& tool : tools) {
        if (cancelled_)
            return false;
        if (!copyTool(tool))
            return false;
        ++counts_.tools;
        if (progress_)
            progress_(counts_);
    }
    return !cancelled_;
}

bool ArchiveCopy::copyTool(const ArchiveTool& tool)
{
    if (!to_.recordTool(tool))
        return failedOn(to_);

    // Snapshots carry no key of their own: one taken at the same moment is the same one.
    QSet<QString> taken;
    const auto there = to_.snapshots(tool.serial);
    if (to_.lastError() != ArchiveError::None)
        return failedOn(to_);
    for (const ArchiveSnapshot& s : there)
        taken.insert(s.taken.toString(Qt::ISODate));
    const auto snapshots = from_.snapshots(tool.serial);
    if (from_.lastError() != ArchiveError::None)
        return failedOn(from_);
    // Oldest first, so that the target's ids keep the order of the service history.
    for (auto it = snapshots.rbegin(); it != snapshots.rend(); ++it) {
        if (taken.contains(it->taken.toString(Qt::ISODate))) {
            ++counts_.snapshotsPresent;
            continue;
        }
        ArchiveSnapshot copy = *it;
        copy.id = 0;
        if (to_.saveSnapshot(copy) == 0)
            return failedOn(to_);
        ++counts_.snapshots;
    }

    // Cycles: the target's keys, then the source's cycles without their bytes; only a missing
    // cycle's bytes are read. Both ids are kept to carry the protocols' cycle lists across.
    QHash<QString, std::int64_t> targetIds;
    if (!to_.forEachCycle(tool.serial, {}, {}, false, [&](const ArchivedCycle& c, const QByteArray&) {
            targetIds.insert(cycleKey(c.day, c.name, c.hash), c.id);
            return true;
        }))
        return failedOn(to_);
    std::vector<ArchivedCycle> missing;
    QHash<std::int64_t, QString> sourceKeys;
    if (!from_.forEachCycle(tool.serial, {}, {}, false, [&](const ArchivedCycle& c, const QByteArray&) {
            const QString key = cycleKey(c.day, c.name, c.hash);
            sourceKeys.insert(c.id, key);
            if (targetIds.contains(key))
                ++counts_.cyclesPresent;
            else
                missing.push_back(c);
            return true;
        }))
        return failedOn(from_);
    for (const ArchivedCycle& c : missing) {
        if (cancelled_)
            return false;
        from_.clearLastError();
        const QByteArray bytes = from_.cycleData(c.id);
        if (bytes.isEmpty() && from_.lastError() != ArchiveError::None)
            return failedOn(from_);
        const StoreOutcome outcome = to_.storeCycle(tool.serial, c.day, c.name, bytes);
        if (outcome == StoreOutcome::Failed)
            return failedOn(to_);
        // Another program may have stored it meanwhile; a file the target refuses stays behind.
        if (outcome == StoreOutcome::Added)
            ++counts_.cycles;
        else if (outcome == StoreOutcome::AlreadyStored)
            ++counts_.cyclesPresent;
        if (progress_)
            progress_(counts_);
    }
    to_.clearLastError();

    // Protocols: one with the same moment, customer and number of cycles is there already. A
    // copied one gets the target's next number (numbers stay consecutive there); a changed number
    // is reported, with its cycle list carried over to the target's ids.
    const auto targetProtocols = to_.protocols(tool.serial);
    if (to_.lastError() != ArchiveError::None)
        return failedOn(to_);
    const auto sourceProtocols = from_.protocols(tool.serial);
    if (from_.lastError() != ArchiveError::None)
        return failedOn(from_);
    if (!sourceProtocols.empty()) {
        targetIds.clear();
        if (!to_.forEachCycle(tool.serial, {}, {}, false, [&](const ArchivedCycle& c, const QByteArray&) {
                targetIds.insert(cycleKey(c.day, c.name, c.hash), c.id);
                return true;
            }))
            return failedOn(to_);
    }
    QSet<QString> present;
    for (const ArchiveProtocol& p : targetProtocols)
        present.insert(p.created.toString(Qt::ISODate) + QLatin1Char('|') + p.customer + QLatin1Char('|') +
                       QString::number(p.cycleIds.size()));
    for (const ArchiveProtocol& p : sourceProtocols) {
        if (present.contains(p.created.toString(Qt::ISODate) + QLatin1Char('|') + p.customer + QLatin1Char('|') +
                             QString::number(p.cycleIds.size()))) {
            ++counts_.protocolsPresent;
            continue;
        }
        ArchiveProtocol copy = p;
        copy.cycleIds.clear();
        for (std::int64_t id : p.cycleIds)
            if (const auto key = sourceKeys.find(id); key != sourceKeys.end())
                if (const auto target = targetIds.find(*key); target != targetIds.end())
                    copy.cycleIds.push_back(*target);
        const int number = to_.createProtocol(copy);
        if (number == 0)
            return failedOn(to_);
        if (number != p.number)
            counts_.renumbered.emplace_back(p.number, number);
        ++counts_.protocols;
    }
    return true;
}

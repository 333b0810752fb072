// Recording what is read from the tool into the archive.
#include "archive/ArchiveRecorder.h"

#include "params/ParameterBlock.h"
#include "platform/Clock.h"
#include "platform/Cp1252.h"
#include "status/ToolInfoBlock.h"

#include <algorithm>

// The store and clock are held by reference and must outlive the recorder; every other field
// starts empty, just as connected() leaves it.
ArchiveRecorder::ArchiveRecorder(ArchiveStore& store, Clock& clock) : store_(store), clock_(clock) {}

bool ArchiveRecorder::splitCyclePath(const QString& path, QString& day, QString& name)
{
    // The cut is at the last separator of either kind, so "YYYYMMDD\NNNNNN" and "YYYYMMDD/NNNNNN"
    // split alike. A path with neither gives -1 from both searches and is refused below.
    const qsizetype cut = std::max(path.lastIndexOf(QLatin1Char('\\')), path.lastIndexOf(QLatin1Char('/')));
    // Only a separator directly after eight characters is accepted. In "X\YYYYMMDD\N" the last
    // separator is at index 10, so a day folder under another folder is refused.
    if (cut != 8)
        return false;
    day = path.left(8);
    name = path.mid(9);
    // The eight characters must form a real calendar day and a name must follow. day and name are
    // filled in even when the result is false.
    return dayFromFolder(day).isValid() && !name.isEmpty();
}

void ArchiveRecorder::connected()
{
    // A new connection forgets everything from the previous one, including reported_, so each kind
    // of failure is reported once again per connection.
    serial_.clear();
    firmware_.clear();
    bootloader_.clear();
    snapshot_ = ArchiveSnapshot{};
    infoSeen_ = false;
    pending_.clear();
    reported_.clear();
}

void ArchiveRecorder::disconnected()
{
    // Only the serial and the queued cycles are dropped; snapshot_ and reported_ stay until the
    // next connected(). With no serial, saveSnapshot does nothing and fileRead queues until a
    // parameter block names the tool again.
    serial_.clear();
    pending_.clear();
}

void ArchiveRecorder::report(ArchiveError error)
{
    // Each ArchiveError kind reaches the sink at most once until connected() clears reported_.
    if (std::find(reported_.begin(), reported_.end(), error) != reported_.end())
        return;
    reported_.push_back(error);
    if (errorSink_)
        errorSink_(error);
}

void ArchiveRecorder::saveSnapshot()
{
    // A snapshot without a serial cannot be tied to a tool. Its fields keep collecting and are
    // written on the first save after the parameter block arrives.
    if (serial_.isEmpty())
        return;
    snapshot_.serial = serial_;
    // The moment is set once per tool. Later saves keep it, and because snapshot_.id is set after
    // the first insert, they update that row instead of adding new rows.
    if (!snapshot_.taken.isValid())
        snapshot_.taken = clock_.now();
    // The store inserts when id is 0 and updates otherwise, returning 0 on failure. The id then
    // stays as it was, so the next save tries the same insert or update again.
    const std::int64_t id = store_.saveSnapshot(snapshot_);
    if (id == 0)
        report(store_.lastError());
    else
        snapshot_.id = id;
}

void ArchiveRecorder::infoRead(std::span<const std::uint8_t> reply)
{
    // A reply too short for a whole info block is ignored and changes nothing.
    if (reply.size() < ToolInfoBlockSize)
        return;
    const ToolInfoBlock info = ToolInfoBlock::decode(reply.first<ToolInfoBlockSize>());
    // The monitor reads the live state every second: only a change of the counters or bits makes a
    // write; voltage and temperature are kept as the connection first showed them.
    const bool changed = !infoSeen_ || snapshot_.cycleCount != info.CycleCount ||
                         snapshot_.operatingTime != info.MotorTimeMs || snapshot_.serviceCounter != info.ServiceCount ||
                         snapshot_.errorBits != info.ErrorFlags || snapshot_.warningBits != info.WarningFlags;
    // Voltage and temperature come only from the first reply after connected(), so later changes
    // to them alone neither update the snapshot nor cause a write.
    if (!infoSeen_) {
        snapshot_.voltage = info.batteryVoltage();
        snapshot_.temperature = info.chipTemperature();
    }
    infoSeen_ = true;
    snapshot_.cycleCount = info.CycleCount;
    snapshot_.operatingTime = info.MotorTimeMs;
    snapshot_.serviceCounter = info.ServiceCount;
    snapshot_.errorBits = info.ErrorFlags;
    snapshot_.warningBits = info.WarningFlags;
    // changed was worked out before the fields were overwritten, so it compares the previous
    // values with the new ones.
    if (changed)
        saveSnapshot();
}

void ArchiveRecorder::versionsRead(const QString& firmware, const QString& bootloader)
{
    firmware_ = firmware;
    bootloader_ = bootloader;
    // Type and first-seen are left empty. The store binds empty text as NULL and keeps its old
    // value, and an invalid first-seen takes the last-seen moment, so only the versions and
    // last_seen move.
    if (!serial_.isEmpty() && !store_.recordTool({serial_, {}, bootloader_, firmware_, {}, clock_.now(), 0}))
        report(store_.lastError());
}

void ArchiveRecorder::warrantyRead(std::uint32_t day, std::uint32_t month, std::uint32_t year, std::uint32_t hour,
                                   std::uint32_t minute)
{
    // All three date fields zero means no warranty start (a null string). Otherwise the fields are
    // printed zero-padded as year-month-dayThour:minute, without checking their ranges.
    const QString text = (day == 0 && month == 0 && year == 0)
                             ? QString()
                             : QString::asprintf("%04u-%02u-%02uT%02u:%02u", year, month, day, hour, minute);
    // Trace: the first zero date gives a null text while the stored value is still null, so this
    // does not return and "" is stored. A later zero date compares equal to "" against a non-null
    // value and returns, so no write happens.
    if (text == snapshot_.warrantyStart && !snapshot_.warrantyStart.isNull())
        return;
    // Empty but not null, so the store writes empty text rather than NULL, and the check above can
    // tell an unchanged zero date from a value never read.
    snapshot_.warrantyStart = text.isNull() ? QStringLiteral("") : text;
    saveSnapshot();
}

void ArchiveRecorder::parameterPagesRead(std::span<const std::uint8_t> pages)
{
    // Zero-filled, so pages shorter than the block decode with trailing zeros. Longer input is cut
    // to the block size, and paramBlock keeps the same cut bytes.
    ParameterBlockBytes bytes{};
    std::copy_n(pages.begin(), std::min(pages.size(), bytes.size()), bytes.begin());
    const ParameterBlock block = ParameterBlock::decode(bytes);
    const QString serial = parameterText(block.MaschNr).trimmed();
    snapshot_.paramBlock = QByteArray(reinterpret_cast<const char*>(pages.data()),
                                      static_cast<qsizetype>(std::min(pages.size(), bytes.size())));
    if (serial.isEmpty())
        return;  // a tool without serial number cannot be told apart from others
    if (serial != serial_) {
        // Another tool on the same connection (a new serial was just written): its own history.
        snapshot_.id = 0;
        snapshot_.taken = {};
    }
    // Serial is set before the writes below, because saveSnapshot and the queued cycles take the
    // tool from serial_.
    serial_ = serial;
    const QDateTime now = clock_.now();
    // The tool is recorded first, then the snapshot, then the cycles that waited for this serial.
    if (!store_.recordTool({serial_, parameterText(block.Typ).trimmed(), bootloader_, firmware_, now, now, 0}))
        report(store_.lastError());
    saveSnapshot();
    // Queued cycles are stored under the serial now known. A Refused one is dropped without a
    // report, only a failed write is reported, and the queue is emptied in every case.
    for (const Pending& p : pending_)
        if (store_.storeCycle(serial_, p.day, p.name, p.bytes) == StoreOutcome::Failed)
            report(store_.lastError());
    pending_.clear();
}

void ArchiveRecorder::fileRead(const QString& path, std::span<const std::uint8_t> bytes)
{
    QString day, name;
    if (!splitCyclePath(path, day, name))
        return;
    QByteArray data(reinterpret_cast<const char*>(bytes.data()), static_cast<qsizetype>(bytes.size()));
    // Before the serial is known, files wait in memory. Once MaxPendingCycles (256) are queued,
    // any further file is dropped.
    if (serial_.isEmpty()) {
        if (pending_.size() < MaxPendingCycles)
            pending_.push_back({day, name, std::move(data)});
        return;
    }
    // A file that is no cycle file is not kept (Refused); the read itself goes on as before.
    if (store_.storeCycle(serial_, day, name, data) == StoreOutcome::Failed)
        report(store_.lastError());
}

void ArchiveRecorder::diaryRead(int kind, std::string_view bytes)
{
    // Kind 1 is the customer diary and kind 2 the service diary. Any other kind is decoded but
    // neither kept nor saved.
    const QString text = fromCp1252(bytes);
    if (kind == 1)
        snapshot_.diaryCustomer = text;
    else if (kind == 2)
        snapshot_.diaryService = text;
    else
        return;
    saveSnapshot();
}

// Listing the cycle files of a day folder on the tool.
#include "curves/CycleArchive.h"

#include "link/Usbhidinterface.h"

#include <algorithm>

QString dayPattern(const QDate& day)
{
    return QString::asprintf("%04d%02d%02d\\*", day.year(), day.month(), day.day());
}

QString cyclePath(const QDate& day, const QString& name)
{
    return QString::asprintf("%04d%02d%02d\\", day.year(), day.month(), day.day()) + name;
}

QString latestCyclePath(int year, int month, int day, std::int32_t cycleCount)
{
    return QString::asprintf("%04d%02d%02d\\%06d", year, month, day, cycleCount);
}

namespace {
// A folder of the tool's FAT file system holds at most this many entries.
constexpr int MaxCyclesPerDay = 65536;
}  // namespace

QStringList findCycles(TUsbHidInterface& link, const QDate& day)
{
    const QString pattern = dayPattern(day);
    QStringList names;
    QString name;
    QString previous;
    // A search names every file once. A tool that keeps answering with the same name (or never
    // stops) would hold the program here for ever; the day folder's six-digit names bound it too.
    for (int found = 0; found < MaxCyclesPerDay; ++found) {
        if (!link.CmdFindFile(found == 0, pattern, name) || name.isEmpty() || name == previous)
            break;
        if (name.size() == CycleNameLength)
            names << name;
        previous = name;
    }
    return names;
}

namespace {
QDate clampedDate(int year, int month, int day)
{
    const QDate firstOfMonth(year, month, 1);
    if (!firstOfMonth.isValid())
        return {};
    return QDate(year, month, std::min(day, firstOfMonth.daysInMonth()));
}
}  // namespace

QDate withMonth(const QDate& date, int month) { return clampedDate(date.year(), month, date.day()); }
QDate withYear(const QDate& date, int year) { return clampedDate(year, date.month(), date.day()); }

// Importing a copy of a data card.
#include "archive/CardImport.h"

#include "curves/CycleFile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

StoreOutcome importCardFile(ArchiveStore& store, const QString& serial, const QString& day, const QString& name,
                            const QByteArray& bytes)
{
    // The day folder's name must parse as a date, and oversized bytes are refused before the store
    // sees them; storeCycle judges everything else.
    if (!dayFromFolder(day).isValid() || static_cast<std::size_t>(bytes.size()) > CycleFileMaxSize)
        return StoreOutcome::Refused;
    return store.storeCycle(serial, day, name, bytes);
}

CardImportResult importCard(ArchiveStore& store, const QString& dir, const QString& serial)
{
    CardImportResult r;
    const QDir root(dir);
    // The path is reported with native separators so the user sees it as typed on their system.
    if (!root.exists() || !QFileInfo(dir).isReadable()) {
        r.error = QStringLiteral("%1: not a readable folder").arg(QDir::toNativeSeparators(dir));
        return r;
    }
    // A serial made only of spaces counts as none; the trimmed form is the one stored.
    if (serial.trimmed().isEmpty()) {
        r.error = QStringLiteral("no serial number");
        return r;
    }
    ArchiveTool tool;
    tool.serial = serial.trimmed();
    // The tool is recorded before any file, so each stored cycle has its tool. A failure stops the
    // import with the store's detail.
    if (!store.recordTool(tool)) {
        r.error = store.lastErrorDetail();
        return r;
    }
    // Links are not followed: a card holds plain folders and files.
    const auto dayEntries = root.entryInfoList(QDir::Dirs | QDir::NoDotAndDotDot | QDir::NoSymLinks, QDir::Name);
    // Day folders are taken in name order. A folder whose name is not a date is skipped without
    // appearing in refused.
    for (const QFileInfo& dayInfo : dayEntries) {
        const QString day = dayInfo.fileName();
        if (!dayFromFolder(day).isValid())
            continue;
        // Only plain files directly in the day folder are read; subfolders are not entered.
        const auto files = QDir(dayInfo.absoluteFilePath()).entryInfoList(QDir::Files | QDir::NoSymLinks, QDir::Name);
        for (const QFileInfo& file : files) {
            const QString where = day + QLatin1Char('/') + file.fileName();
            // A file larger than any cycle is not read at all.
            if (file.size() > static_cast<qint64>(CycleFileMaxSize)) {
                r.refused << where;
                continue;
            }
            QFile f(file.absoluteFilePath());
            if (!f.open(QIODevice::ReadOnly)) {
                r.refused << where;
                continue;
            }
            // Reads one byte past the limit, so a file that grew after the size check arrives with
            // CycleFileMaxSize + 1 bytes and importCardFile refuses it.
            const QByteArray bytes = f.read(static_cast<qint64>(CycleFileMaxSize) + 1);
            // Failed ends the whole import with ok still false, keeping the counts so far; refused
            // files do not stop it.
            switch (importCardFile(store, tool.serial, day, file.fileName(), bytes)) {
            case StoreOutcome::Added:
                ++r.added;
                break;
            case StoreOutcome::AlreadyStored:
                ++r.known;
                break;
            case StoreOutcome::Refused:
                r.refused << where;
                break;
            case StoreOutcome::Failed:
                r.error = store.lastErrorDetail();
                return r;
            }
        }
    }
    // ok is true even when some files were refused.
    r.ok = true;
    return r;
}

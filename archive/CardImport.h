// Import of a copy of a tool's data card (its day folders, as a technician pulls the card into a
// card reader) into the archive under the tool's serial. Everything on the card is untrusted:
// only day folders and files of cycle size are read, and every file is checked as a cycle file.
#pragma once

#include "archive/ArchiveStore.h"

#include <QString>
#include <QStringList>

struct CardImportResult {
    bool ok = false;       // false: the folder could not be read or the archive failed a write
    int added = 0;         // new in the archive
    int known = 0;         // already there, byte for byte
    QStringList refused;   // "YYYYMMDD/NAME" of files that are no cycle files
    QString error;
};

CardImportResult importCard(ArchiveStore& store, const QString& dir, const QString& serial);

// One file of the card: its day folder name, file name and bytes; what the archive did with it.
// Shared by importCard and the fuzzer.
StoreOutcome importCardFile(ArchiveStore& store, const QString& serial, const QString& day, const QString& name,
                            const QByteArray& bytes);

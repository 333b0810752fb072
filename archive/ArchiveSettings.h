// Where the archive is and whether it is used: section [Archive] of the settings file.
#pragma once

#include <QString>

struct ArchiveSettings {
    bool enabled = true;  // [Archive] Enabled=0 turns recording and the archive page off
    QString location;     // [Archive] Database (a postgresql:// URL), else the file in the app folder
};

// overrideLocation (--archive-db) wins over the file's Database key when given.
ArchiveSettings readArchiveSettings(const QString& iniPath, const QString& appDir, const QString& overrideLocation = {});

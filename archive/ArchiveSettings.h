// Where the archive lives and whether the program keeps one: section [Archive] of the settings
// file (Enabled=0 turns recording and the archive page off; Database= a postgresql:// URL or a
// file path), else the embedded SQLite file in the app folder.
#pragma once

#include <QString>

struct ArchiveSettings {
    bool enabled = true;
    QString location;  // a file path or a postgresql:// URL
};

// override: a location given on the command line, taking precedence over the settings file.
ArchiveSettings readArchiveSettings(const QString& iniPath, const QString& appDir, const QString& override = {});

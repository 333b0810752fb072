// Reading the archive's settings.
#include "archive/ArchiveSettings.h"

#include "archive/ArchiveStore.h"
#include "platform/Profile.h"

ArchiveSettings readArchiveSettings(const QString& iniPath, const QString& appDir, const QString& overrideLocation)
{
    const Profile ini(iniPath);
    ArchiveSettings s;
    // Any value other than 0 enables the archive, and a missing key counts as 1.
    s.enabled = ini.readInt(QStringLiteral("Archive"), QStringLiteral("Enabled"), 1) != 0;
    s.location = overrideLocation;
    // Location precedence: the override if given, then the trimmed Database key, then
    // ArchiveFileName inside appDir, joined with '/'.
    if (s.location.isEmpty())
        s.location = ini.readString(QStringLiteral("Archive"), QStringLiteral("Database")).trimmed();
    if (s.location.isEmpty())
        s.location = appDir + QLatin1Char('/') + QLatin1String(ArchiveFileName);
    return s;
}

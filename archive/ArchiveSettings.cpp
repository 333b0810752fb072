// Reads the archive's section of the settings file.
#include "archive/ArchiveSettings.h"

#include "archive/ArchiveStore.h"
#include "platform/Profile.h"

#include <QDir>

ArchiveSettings readArchiveSettings(const QString& iniPath, const QString& appDir, const QString& override)
{
    const Profile ini(iniPath);
    const QString section = QStringLiteral("Archive");
    ArchiveSettings settings;
    settings.enabled = ini.readInt(section, QStringLiteral("Enabled"), 1) != 0;
    settings.location = override.isEmpty() ? ini.readString(section, QStringLiteral("Database")).trimmed() : override;
    if (settings.location.isEmpty())
        settings.location = QDir(appDir).filePath(QString::fromLatin1(ArchiveFileName));
    return settings;
}

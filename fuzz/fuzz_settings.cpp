// Arbitrary bytes as the settings file: reading every section and key as the start-up does never
// reads out of bounds, and a save of the language changes what a reader sees of that key only.
#include "platform/Profile.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <cstddef>
#include <cstdint>
#include <cstdlib>

namespace {
const QTemporaryDir& scratch()
{
    // Every save syncs the file to disk; in memory that costs nothing and the search stays fast.
    static QTemporaryDir dir(QDir(QStringLiteral("/dev/shm")).exists() ? QStringLiteral("/dev/shm/fuzz_settings-XXXXXX")
                                                                       : QDir::tempPath() + QStringLiteral("/fuzz_settings-XXXXXX"));
    return dir;
}

// Everything a reader sees, section by section and key by key.
QStringList readerView(const Profile& p)
{
    QStringList out;
    for (const QString& section : p.sections())
        for (const QString& key : p.keys(section))
            out << section.toLower() + QLatin1Char('\x01') + key.toLower() + QLatin1Char('\x01') + p.readString(section, key);
    return out;
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    // Settings files are a few KB; room for odd shapes without slowing the search.
    if (size > 16384)
        return 0;
    const QString path = scratch().filePath(QStringLiteral("pressdiag.ini"));
    {
        QFile f(path);
        if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate))
            std::abort();
        f.write(reinterpret_cast<const char*>(data), static_cast<qint64>(size));
    }

    Profile before(path);
    (void)before.readInt(QStringLiteral("Settings"), QStringLiteral("Language"), 0);
    for (int n = 1; n <= 10; ++n) {
        const QString number = QStringLiteral("%1").arg(n, 2, 10, QLatin1Char('0'));
        (void)before.readString(QStringLiteral("Info"), QStringLiteral("Text") + number, QStringLiteral("none"));
        (void)before.readString(QStringLiteral("Info"), QStringLiteral("Link") + number);
    }
    for (const char* key : {"ComPortNr", "ComPortDevice", "BlHexFn", "TstHexFn", "AppHexFn"})
        (void)before.readString(QStringLiteral("Fertigung"), QString::fromLatin1(key));
    const QStringList seen = readerView(before);

    const bool saved = before.writeString(QStringLiteral("Settings"), QStringLiteral("Language"), QStringLiteral("5"));
    if (before.refused()) {
        // A refused file is never written.
        if (saved)
            std::abort();
        return 0;
    }
    if (!saved)
        return 0;
    const Profile after(path);
    if (after.refused() || after.readInt(QStringLiteral("Settings"), QStringLiteral("Language"), -1) != 5)
        std::abort();
    // Every other key reads as before.
    QStringList expected;
    for (const QString& entry : seen)
        if (!entry.startsWith(QStringLiteral("settings\x01language\x01")))
            expected << entry;
    QStringList got;
    for (const QString& entry : readerView(after))
        if (!entry.startsWith(QStringLiteral("settings\x01language\x01")))
            got << entry;
    if (got != expected)
        std::abort();
    return 0;
}

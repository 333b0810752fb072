// The archive database: identity of cycles, what it refuses, listings, the schema's version and
// damage, a full disk, and protocol numbers under concurrent writers.
#include "archive/ArchiveStore.h"
#include "archive/CardImport.h"
#include "archive/CsvExport.h"
#include "tests/curves/CycleFixture.h"
#include "tests/support/ArchiveBackend.h"

#include <QCryptographicHash>
#include <QFile>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QVariant>
#include <gtest/gtest.h>
#include <thread>

namespace {

// Copies the fixture's byte vector into a QByteArray, the form that storeCycle and the file
// helpers take.
QByteArray bytesOf(const CycleFixture& f)
{
    return QByteArray(reinterpret_cast<const char*>(f.bytes.data()), static_cast<qsizetype>(f.bytes.size()));
}

// Cycle-file bytes with a fixed recording date, the given counter at CycleOffset::CycleCounter and
// the given hour. Two calls with the same counter but different hours give different bytes that
// are stored under one name. The default samples peak at 120, which the store reports as peak.
QByteArray cycle(int counter, int hour = 9, std::initializer_list<int> samples = {10, 40, 90, 120, 60})
{
    CycleFixture f;
    f.date(11, 12, 2026, hour, 15, 30).be32(CycleOffset::CycleCounter, static_cast<std::uint32_t>(counter)).bands(0, 80, 100, 130, 140);
    f.samples(samples);
    return bytesOf(f);
}

// Returns an empty array if the file cannot be opened, so a comparison with expected content fails
// instead of throwing.
QByteArray readAll(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// What only the embedded file has: WAL, PRAGMA user_version, a damaged file, a full disk.
struct ArchiveFixture : ::testing::Test {
    QTemporaryDir dir;
    // The archive file inside the temporary directory; the damage test also removes its -wal and
    // -shm companions.
    QString path() const { return dir.filePath(QLatin1String(ArchiveFileName)); }
    // Reports the error code and detail through gtest if opening fails, and returns the possibly
    // null store so callers can still ASSERT on it.
    std::unique_ptr<ArchiveStore> open()
    {
        ArchiveError e = ArchiveError::None;
        QString detail;
        auto s = ArchiveStore::open(path(), &e, &detail);
        EXPECT_TRUE(s) << int(e) << " " << detail.toStdString();
        return s;
    }
};

// Everything else holds on both backends alike.
struct ArchiveBackends : ArchiveBackendTest {
    // Lets the shared tests use dir just as ArchiveFixture's tests do.
    QTemporaryDir& dir = dir_;
    // Each call opens a separate store on the backend under test; the tests use a second call as a
    // second program.
    std::unique_ptr<ArchiveStore> open() { return openStore(); }
};

}  // namespace

TEST_P(ArchiveBackends, ACycleIsStoredOnceAndANewFileUnderAKnownNameBesideIt)
{
    auto store = open();
    ASSERT_TRUE(store);
    // The second call has the same serial, day, name and bytes: it is reported as AlreadyStored
    // and nothing new is stored.
    EXPECT_EQ(store->storeCycle("0815-4711", "20261211", "003413", cycle(3413)), StoreOutcome::Added);
    EXPECT_EQ(store->storeCycle("0815-4711", "20261211", "003413", cycle(3413)), StoreOutcome::AlreadyStored);
    // After an erase the tool numbered from the same counter again: a different file, kept too.
    EXPECT_EQ(store->storeCycle("0815-4711", "20261211", "003413", cycle(3413, 14)), StoreOutcome::Added);
    // The same file of another tool is that tool's.
    EXPECT_EQ(store->storeCycle("0612-0815", "20261211", "003413", cycle(3413)), StoreOutcome::Added);
    // The first tool has two entries (two different files under name 003413), but cycleNames lists
    // that name once; the other tool's copy is not counted.
    EXPECT_EQ(store->cycleCount("0815-4711"), 2);
    EXPECT_EQ(store->cycleNames("0815-4711", "20261211"), QStringList{"003413"});

    // With two files under one name, the lookup returns the one recorded at hour 14.
    const auto newest = store->cycle("0815-4711", "20261211", "003413");
    ASSERT_TRUE(newest);
    EXPECT_EQ(newest->recorded, QDateTime(QDate(2026, 12, 11), QTime(14, 15, 30)));
    EXPECT_EQ(store->cycleData(newest->id), cycle(3413, 14));
    // hash is the lowercase hex SHA-256 of the exact stored bytes.
    EXPECT_EQ(newest->hash, QString::fromLatin1(QCryptographicHash::hash(cycle(3413, 14), QCryptographicHash::Sha256).toHex()));
    EXPECT_EQ(newest->counter, 3413);
    EXPECT_EQ(newest->peak, 120);
    EXPECT_EQ(newest->verdict, "ok");
}

TEST_P(ArchiveBackends, WhatIsNoCycleFileIsRefused)
{
    auto store = open();
    ASSERT_TRUE(store);
    // Zeroing the first byte breaks the signature but keeps a valid length.
    QByteArray badSignature = cycle(1);
    badSignature[0] = 0x00;
    // Each case breaks one rule: fewer than 64 bytes, a wrong signature, too many bytes, a day
    // that is not eight digits or not a real date, an empty name, or a name with a path in it.
    struct Case {
        const char* what;
        QString day, name;
        QByteArray bytes;
    } cases[] = {
        {"short", "20261211", "000001", cycle(1).left(63)},
        {"bad signature", "20261211", "000001", badSignature},
        {"too long", "20261211", "000001", cycle(1) + QByteArray(5000, '\x10')},
        {"no day folder", "2026121", "000001", cycle(1)},
        {"impossible day", "20261341", "000001", cycle(1)},
        {"no name", "20261211", "", cycle(1)},
        {"path in the name", "20261211", "../x", cycle(1)},
    };
    for (const Case& c : cases)
        EXPECT_EQ(store->storeCycle("T1", c.day, c.name, c.bytes), StoreOutcome::Refused) << c.what;
    // Refused input leaves nothing behind for T1.
    EXPECT_EQ(store->cycleCount("T1"), 0);
}

TEST_P(ArchiveBackends, ListingsHonourTheDayRange)
{
    auto store = open();
    ASSERT_TRUE(store);
    // Ten cycles: two on each of five days that cross a month and a year boundary, with counters
    // and names 000001 to 000010.
    const char* days[] = {"20261130", "20261201", "20261215", "20261231", "20270101"};
    int counter = 1;
    for (const char* d : days)
        for (int i = 0; i < 2; ++i, ++counter)
            ASSERT_EQ(store->storeCycle("T1", d, QString::asprintf("%06d", counter), cycle(counter)), StoreOutcome::Added);
    EXPECT_EQ(store->cycles("T1").size(), 10u);
    // Both ends of the range are inclusive: the three December days give 6 cycles.
    EXPECT_EQ(store->cycles("T1", QDate(2026, 12, 1), QDate(2026, 12, 31)).size(), 6u);
    EXPECT_EQ(store->cycles("T1", QDate(2026, 12, 15), QDate(2026, 12, 15)).size(), 2u);
    // An empty end date leaves the range open, so only the last day's two cycles are on or after
    // the start.
    EXPECT_EQ(store->cycles("T1", QDate(2027, 1, 1), {}).size(), 2u);
    EXPECT_EQ(store->cycles("T2").size(), 0u);
    // days() gives one entry per day that has cycles, in ascending order, so index 1 is the middle
    // day with its two cycles.
    const auto december = store->days("T1", QDate(2026, 12, 1), QDate(2026, 12, 31));
    ASSERT_EQ(december.size(), 3u);
    EXPECT_EQ(december[1].day, QDate(2026, 12, 15));
    EXPECT_EQ(december[1].cycles, 2);
    // The full listing is ordered by day, then by name.
    const auto list = store->cycles("T1");
    EXPECT_TRUE(std::is_sorted(list.begin(), list.end(), [](const auto& a, const auto& b) {
        return std::pair(a.day, a.name) < std::pair(b.day, b.name);
    }));
}

TEST_P(ArchiveBackends, ToolsKeepTheirFirstAndLastSightingAndSnapshotsTheirHistory)
{
    auto store = open();
    ASSERT_TRUE(store);
    const QDateTime monday(QDate(2026, 12, 7), QTime(8, 0)), friday(QDate(2026, 12, 11), QTime(16, 0));
    // The tool is recorded first with the later sighting and a type, then with the earlier
    // sighting, an empty type and a newer software version.
    ASSERT_TRUE(store->recordTool({"0815-4711", "AKP 120", "BL 1.0", "V2.14", friday, friday, 0}));
    ASSERT_TRUE(store->recordTool({"0815-4711", {}, {}, "V2.15", monday, monday, 0}));
    ASSERT_TRUE(store->storeCycle("0815-4711", "20261211", "000001", cycle(1)) == StoreOutcome::Added);
    // The earliest firstSeen and the latest lastSeen are kept whatever order they arrive in, the
    // last software version given wins, and cycles counts the tool's stored cycles.
    const auto t = store->tool("0815-4711");
    ASSERT_TRUE(t);
    EXPECT_EQ(t->type, "AKP 120");  // an empty type leaves the known one
    EXPECT_EQ(t->swVersion, "V2.15");
    EXPECT_EQ(t->firstSeen, monday);
    EXPECT_EQ(t->lastSeen, friday);
    EXPECT_EQ(t->cycles, 1);

    ArchiveSnapshot s;
    s.serial = "0815-4711";
    s.taken = monday;
    s.cycleCount = 3412;
    s.paramBlock = QByteArray(200, '\x07');
    s.diaryCustomer = QStringLiteral("Akku getauscht\nÖl geprüft");
    // id 0 creates a snapshot; saving again with the returned id updates that same row and returns
    // the same id, so the history gains an entry only after id is reset to 0.
    const std::int64_t id = store->saveSnapshot(s);
    ASSERT_GT(id, 0);
    s.id = id;
    s.cycleCount = 3413;
    EXPECT_EQ(store->saveSnapshot(s), id);
    s.id = 0;
    s.taken = friday;
    // The new snapshot gets a larger id than the earlier one.
    ASSERT_GT(store->saveSnapshot(s), id);
    const auto history = store->snapshots("0815-4711");
    ASSERT_EQ(history.size(), 2u);
    EXPECT_EQ(history[0].taken, friday);  // newest first
    EXPECT_EQ(history[1].cycleCount, 3413);
    EXPECT_EQ(history[1].paramBlock, QByteArray(200, '\x07'));
    EXPECT_EQ(history[1].diaryCustomer, s.diaryCustomer);
    // A field that was never set reads back null, not as an empty string.
    EXPECT_TRUE(history[1].diaryService.isNull());
}

TEST_F(ArchiveFixture, TheFileIsAVersionedWalDatabaseThatWaitsForOtherWriters)
{
    auto store = open();
    ASSERT_TRUE(store);
    QSqlQuery q(store->database());
    ASSERT_TRUE(q.exec("PRAGMA user_version") && q.next());
    EXPECT_EQ(q.value(0).toInt(), ArchiveSchemaVersion);
    ASSERT_TRUE(q.exec("PRAGMA journal_mode") && q.next());
    EXPECT_EQ(q.value(0).toString(), "wal");
    ASSERT_TRUE(q.exec("PRAGMA busy_timeout") && q.next());
    EXPECT_EQ(q.value(0).toInt(), ArchiveBusyTimeoutMs);
    // Another thread gets a connection of its own.
    QString otherName;
    // The lambda calls database() on a new thread and records the connection name; join() makes
    // otherName ready before the comparison.
    std::thread([&] { otherName = store->database().connectionName(); }).join();
    EXPECT_NE(otherName, store->database().connectionName());
    // A second program on the same file sees what the first stored.
    auto second = open();
    ASSERT_TRUE(second);
    // This is stored after second was opened, and second still sees it without reopening.
    ASSERT_EQ(store->storeCycle("T1", "20261211", "000001", cycle(1)), StoreOutcome::Added);
    EXPECT_EQ(second->cycleCount("T1"), 1);
}

TEST_F(ArchiveFixture, ADamagedOrForeignFileIsRefusedAndLeftAsItIs)
{
    {
        auto store = open();
        ASSERT_TRUE(store);
        ASSERT_EQ(store->storeCycle("T1", "20261211", "000001", cycle(1)), StoreOutcome::Added);
    }
    const QByteArray good = readAll(path());
    ASSERT_FALSE(good.isEmpty());

    QByteArray mangledHeader = good;
    // Overwrites the first six bytes of the SQLite header string.
    mangledHeader.replace(0, 6, "SQLitX");
    QByteArray foreignSchema;  // filled below: an SQLite file of another program
    {
        const QString other = dir.filePath("other.sqlite");
        {
            QSqlDatabase db = QSqlDatabase::addDatabase("QSQLITE", "foreign");
            db.setDatabaseName(other);
            ASSERT_TRUE(db.open());
            // A real SQLite database whose only table is not one of the archive's.
            QSqlQuery(db).exec("CREATE TABLE addresses(name TEXT)");
            db.close();
        }
        // removeDatabase is called after the connection's handle has left its scope, as Qt
        // requires.
        QSqlDatabase::removeDatabase("foreign");
        foreignSchema = readAll(other);
    }
    QByteArray tooNew = good;
    // The value is big-endian, giving user_version 99, which the store must treat as newer than
    // its schema.
    tooNew[60] = 0; tooNew[61] = 0; tooNew[62] = 0; tooNew[63] = 99;  // user_version in the file header

    struct Case {
        const char* what;
        QByteArray content;
        ArchiveError expected;
    } cases[] = {
        {"text file", "name;serial\nx;y\n", ArchiveError::Damaged},
        {"mangled header", mangledHeader, ArchiveError::Damaged},
        {"other program's database", foreignSchema, ArchiveError::Damaged},
        {"later schema", tooNew, ArchiveError::TooNew},
    };
    // Each case starts clean: WAL and shared-memory files from an earlier open are removed so they
    // are not applied to the new content.
    for (const Case& c : cases) {
        QFile::remove(path());
        QFile::remove(path() + "-wal");
        QFile::remove(path() + "-shm");
        {
            QFile f(path());
            ASSERT_TRUE(f.open(QIODevice::WriteOnly));
            f.write(c.content);
        }
        ArchiveError e = ArchiveError::None;
        EXPECT_FALSE(ArchiveStore::open(path(), &e)) << c.what;
        EXPECT_EQ(e, c.expected) << c.what;
        // Opening must leave the file exactly as it was written.
        EXPECT_EQ(readAll(path()), c.content) << c.what;
        // Every error code yields some message text.
        EXPECT_FALSE(archiveErrorText(e, path(), 0).isEmpty());
    }
}

TEST_F(ArchiveFixture, AFullDiskFailsTheWriteAndKeepsWhatWasStored)
{
    auto store = open();
    ASSERT_TRUE(store);
    ASSERT_EQ(store->storeCycle("T1", "20261211", "000001", cycle(1)), StoreOutcome::Added);
    // The database may not grow beyond its present pages: as a disk without room.
    QSqlQuery q(store->database());
    // Capping max_page_count at the current page_count makes any write that needs a new page fail.
    ASSERT_TRUE(q.exec("PRAGMA page_count") && q.next());
    const int pages = q.value(0).toInt();
    ASSERT_TRUE(q.exec(QStringLiteral("PRAGMA max_page_count=%1").arg(pages)));
    StoreOutcome last = StoreOutcome::Added;
    // Stores cycles padded by 4000 bytes until one is not Added or 198 tries have run; free space
    // in the existing pages may let the first few succeed.
    for (int i = 2; i < 200 && last == StoreOutcome::Added; ++i)
        last = store->storeCycle("T1", "20261211", QString::asprintf("%06d", i), cycle(i, 9, {1, 2, 3}) + QByteArray(4000, '\x20'));
    EXPECT_EQ(last, StoreOutcome::Failed);
    // The failure is reported as DiskFull, and its message names the archive path.
    EXPECT_EQ(store->lastError(), ArchiveError::DiskFull);
    EXPECT_TRUE(archiveErrorText(store->lastError(), path(), 1).contains(path()));
    // The cycle stored before the cap is still there with its bytes.
    EXPECT_GE(store->cycleCount("T1"), 1);
    EXPECT_EQ(store->cycleData(store->cycle("T1", "20261211", "000001")->id), cycle(1));
}

TEST_P(ArchiveBackends, ProtocolNumbersStayConsecutiveUnderConcurrentWriters)
{
    auto store = open();
    ASSERT_TRUE(store);
    auto other = open();  // a second program
    ASSERT_TRUE(other);
    std::vector<std::thread> writers;
    std::atomic<int> failures{0};
    // Four threads each create ten protocols; odd-numbered threads use the second store and
    // even-numbered ones the first.
    for (int t = 0; t < 4; ++t)
        writers.emplace_back([&, t] {
            ArchiveStore& s = t % 2 ? *other : *store;
            for (int i = 0; i < 10; ++i) {
                ArchiveProtocol p;
                p.serial = "T1";
                // The ids {t, i} give every protocol two entries, which all[0] checks.
                p.cycleIds = {t, i};
                if (s.createProtocol(p) <= 0)
                    ++failures;
            }
        });
    for (auto& w : writers)
        w.join();
    EXPECT_EQ(failures.load(), 0);
    // All 40 protocols must be numbered 1 to 40, with no gap or repeat, in the order protocols()
    // returns them.
    const auto all = store->protocols();
    ASSERT_EQ(all.size(), 40u);
    for (std::size_t i = 0; i < all.size(); ++i)
        EXPECT_EQ(all[i].number, static_cast<int>(i) + 1);
    EXPECT_EQ(all[0].cycleIds.size(), 2u);
}

TEST_P(ArchiveBackends, ACardCopyIsImportedFileByFileAndWhatIsNoCycleIsNamed)
{
    auto store = open();
    ASSERT_TRUE(store);
    QTemporaryDir card;
    // Writes a file at a path relative to the card, creating its folders.
    const auto put = [&](const QString& rel, const QByteArray& bytes) {
        const QString p = card.filePath(rel);
        QDir().mkpath(QFileInfo(p).absolutePath());
        QFile f(p);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
    };
    // Three valid cycles in day folders, a text file and an oversized file in a day folder, a file
    // at the top level, and a cycle in a folder that is not a day.
    put("20261210/003400", cycle(3400));
    put("20261210/003401", cycle(3401));
    put("20261211/003402", cycle(3402));
    put("20261211/notes.txt", "hello");
    put("20261211/big", QByteArray(100000, 'x'));
    put("KTB", "diary");
    put("photos/003403", cycle(3403));
    const CardImportResult r = importCard(*store, card.path(), "0815-4711");
    ASSERT_TRUE(r.ok) << r.error.toStdString();
    // Only the cycles in day folders are added. Files in day folders that are not cycles are
    // listed in refused, sorted by path. The top-level file and the photos folder are neither
    // added nor listed.
    EXPECT_EQ(r.added, 3);
    EXPECT_EQ(r.refused, (QStringList{"20261211/big", "20261211/notes.txt"}));
    // A second import reports the three cycles as known.
    const CardImportResult again = importCard(*store, card.path(), "0815-4711");
    EXPECT_EQ(again.added, 0);
    EXPECT_EQ(again.known, 3);
    // The import also records the tool.
    EXPECT_TRUE(store->tool("0815-4711"));
    // The import fails if the card path does not exist.
    EXPECT_FALSE(importCard(*store, card.filePath("missing"), "0815-4711").ok);
}

TEST(CsvField, QuotesOnlyWhatNeedsIt)
{
    struct Case {
        QString in, out;
        QChar sep;
    } cases[] = {
        {"plain", "plain", ','},
        {"a,b", "\"a,b\"", ','},
        {"a,b", "a,b", ';'},
        {"say \"hi\"", "\"say \"\"hi\"\"\"", ','},
        {"two\nlines", "\"two\nlines\"", ','},
        {"", "", ','},
    };
    for (const Case& c : cases)
        EXPECT_EQ(csvField(c.in, c.sep), c.out) << c.in.toStdString();
}

TEST_P(ArchiveBackends, CsvExportWritesOneRowPerCycleForScriptsOrSpreadsheets)
{
    auto store = open();
    ASSERT_TRUE(store);
    CycleFixture warned;
    warned.date(12, 12, 2026, 10, 0, 0).be32(CycleOffset::CycleCounter, 7).bands(0, 80, 100, 130, 140).samples({90, 120});
    // The ErrorFlags byte is set, and the BatteryVoltage10 byte 161 shows up in the export as
    // 16.1.
    warned.u8(CycleOffset::ErrorFlags, 0x03).u8(CycleOffset::BatteryVoltage10, 161);
    // The serial contains a comma, so the export must quote it.
    ASSERT_EQ(store->storeCycle("T,1", "20261211", "000001", cycle(1)), StoreOutcome::Added);
    ASSERT_EQ(store->storeCycle("T,1", "20261212", "000007", bytesOf(warned)), StoreOutcome::Added);

    const QString out = dir.filePath("out.csv");
    // With empty dates and default options the export covers all days, separates with commas, ends
    // lines with CRLF and writes the header first.
    CsvResult r = exportCsv(*store, "T,1", {}, {}, out, {});
    ASSERT_TRUE(r.ok) << r.error.toStdString();
    EXPECT_EQ(r.rows, 2);
    QStringList lines = QString::fromUtf8(readAll(out)).split("\r\n", Qt::SkipEmptyParts);
    // The header plus one row per cycle; lines[2] is the later day's cycle.
    ASSERT_EQ(lines.size(), 3);
    EXPECT_EQ(lines[0], QLatin1String(CsvColumns));
    EXPECT_TRUE(lines[2].startsWith("\"T,1\",20261212,000007,2026-12-12,10:00:00,7,")) << lines[2].toStdString();
    EXPECT_TRUE(lines[2].contains(",16.1,")) << lines[2].toStdString();
    // The flagged cycle's verdict, "not ok", is the last column.
    EXPECT_TRUE(lines[2].endsWith(",not ok")) << lines[2].toStdString();

    CsvOptions german;
    // locale 0 gives semicolons and decimal commas, as the checks below show.
    german.locale = 0;
    // samplesDir also writes each cycle's samples to a file named day_name.csv in that folder.
    german.samplesDir = dir.filePath("samples");
    // With only a start date, the earlier day is left out.
    r = exportCsv(*store, "T,1", QDate(2026, 12, 12), {}, out, german);
    ASSERT_TRUE(r.ok);
    EXPECT_EQ(r.rows, 1);
    lines = QString::fromUtf8(readAll(out)).split("\r\n", Qt::SkipEmptyParts);
    ASSERT_EQ(lines.size(), 2);
    EXPECT_TRUE(lines[0].startsWith("serial;day;name;"));
    EXPECT_TRUE(lines[1].contains(";16,1;")) << lines[1].toStdString();
    const QStringList samples =
        QString::fromUtf8(readAll(dir.filePath("samples/20261212_000007.csv"))).split("\r\n", Qt::SkipEmptyParts);
    // One row per sample: its index, a time in 10 ms steps, and the value.
    EXPECT_EQ(samples, (QStringList{"sample;time_ms;value", "0;0;90", "1;10;120"}));

    // A folder in the way of the output: the export fails and says where.
    QDir().mkpath(dir.filePath("blocked.csv"));
    r = exportCsv(*store, "T,1", {}, {}, dir.filePath("blocked.csv"), {});
    EXPECT_FALSE(r.ok);
    EXPECT_TRUE(r.error.contains("blocked.csv"));
}

// Instantiates the parameterised tests for both archive backends.
PD_ON_BOTH_ARCHIVE_BACKENDS(ArchiveBackends);

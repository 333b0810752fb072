// The PC's memory of every tool and cycle: one SQL database (an SQLite file by default, or a
// PostgreSQL server named by a postgresql:// URL) holding tools, a snapshot per connection, every
// cycle file byte for byte with its decoded header, and the press protocols.
#pragma once

#include <QByteArray>
#include <QDate>
#include <QDateTime>
#include <QString>
#include <QStringList>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

class QSqlDatabase;
class QSqlQuery;
class SqlDialect;

// The file name of the embedded archive in the app folder.
inline constexpr const char* ArchiveFileName = "pressdiag-archive.sqlite";
// The schema this program writes; an archive of a later version is refused, never written to.
inline constexpr int ArchiveSchemaVersion = 1;
// How long a writer waits for another program's transaction on the same archive.
inline constexpr int ArchiveBusyTimeoutMs = 10000;

// Why an archive cannot be used; each has its own message (archiveErrorText).
enum class ArchiveError {
    None,
    CannotOpen,  // the file or folder cannot be opened or created, the server cannot be reached
    Damaged,     // not an archive or not a database, or the database reports damage: left as it is
    TooNew,      // written by a later program (schema version above ArchiveSchemaVersion)
    DiskFull,    // a write did not fit; what was stored before stays
    Busy,        // another program held the archive longer than ArchiveBusyTimeoutMs
    Failed,      // any other failed statement
};

// A tool as the archive knows it. The serial is the tool's MaschNr as the tool shows it (a text:
// tools carry serials such as "0815-4711").
struct ArchiveTool {
    QString serial;
    QString type;       // Typ of the parameter block
    QString hwVersion;  // bootloader version text
    QString swVersion;  // firmware version text
    QDateTime firstSeen, lastSeen;
    std::int64_t cycles = 0;  // cycles archived (filled by tools())
};

// What the program learnt about a tool in one connection: its service history.
struct ArchiveSnapshot {
    std::int64_t id = 0;  // 0 until stored
    QString serial;
    QDateTime taken;
    std::int32_t cycleCount = 0;
    std::int32_t operatingTime = 0;  // motor time in ms, as the information block counts it
    std::int32_t serviceCounter = 0;
    QString warrantyStart;           // "YYYY-MM-DDTHH:MM", empty when the tool has none or it was not read
    int errorBits = 0, warningBits = 0;
    double voltage = 0, temperature = 0;
    QByteArray paramBlock;                       // the parameter block's bytes as read
    QString diaryCustomer, diaryService;         // null when not read in this connection
};

// The key of one archived cycle file and its decoded header; data is not loaded with it.
struct ArchivedCycle {
    std::int64_t id = 0;
    QString serial;
    QString day;   // the day folder, "YYYYMMDD"
    QString name;  // the file name, "NNNNNN"
    QString hash;  // SHA-256 of the file, lower-case hex
    int size = 0;
    QDateTime recorded;  // the cycle's own date and time from its header
    std::int64_t counter = 0;
    std::int32_t motorTimeMs = 0;
    int switchOffValue = 0;
    int errorBits = 0, warningBits = 0;
    int greenFrom = 0, greenTo = 0, yellowFrom = 0, yellowTo = 0;
    double voltage = 0;      // volts
    double temperature = 0;  // degrees Celsius
    int revolutionMs = 0;
    int peak = 0;            // the highest sample, on the bands' scale
    int riseMs = 0;          // 0: the curve shows no rise
    double riseRate = 0;
    QString verdict;         // "ok", "check", "not ok", "unknown"
};

// A day holding archived cycles, for the calendar.
struct ArchiveDay {
    QDate day;
    int cycles = 0;
};

struct ArchiveProtocol {
    int number = 0;  // assigned by createProtocol
    QString serial;
    QDateTime created;
    QString fromDay, toDay;  // "YYYYMMDD"
    QString customer, site, technician;
    std::vector<std::int64_t> cycleIds;
};

// Whether storing a cycle added it.
enum class StoreOutcome { Added, AlreadyStored, Refused, Failed };

class ArchiveStore {
public:
    // Opens (creating an SQLite file that is not there) and brings the schema up to date.
    // location: a file path, or a postgresql://user:password@host:port/dbname URL. On failure
    // nullptr and *error (and *detail, the driver's words) say why; a damaged or foreign file is
    // never written to.
    static std::unique_ptr<ArchiveStore> open(const QString& location, ArchiveError* error = nullptr,
                                              QString* detail = nullptr);
    ~ArchiveStore();
    ArchiveStore(const ArchiveStore&) = delete;
    ArchiveStore& operator=(const ArchiveStore&) = delete;

    const QString& location() const { return location_; }
    bool isPostgres() const;
    // The last failure of this store (any thread), and the driver's words for it.
    ArchiveError lastError() const { return lastError_; }
    QString lastErrorDetail() const { return lastErrorDetail_; }
    // Forgets the last failure, so that a caller can tell whether the next call failed.
    void clearLastError() const
    {
        lastError_ = ArchiveError::None;
        lastErrorDetail_.clear();
    }

    // The connection of the calling thread: one named connection per thread and store, opened on
    // first use with the same settings (busy timeout, foreign keys, WAL).
    QSqlDatabase database() const;
    const SqlDialect& dialect() const { return *dialect_; }

    // --- tools and snapshots ----------------------------------------------------------------
    // Inserts the tool or updates its type and versions (where given) and last_seen; first_seen
    // stays the earliest.
    bool recordTool(const ArchiveTool& tool);
    std::vector<ArchiveTool> tools() const;
    std::optional<ArchiveTool> tool(const QString& serial) const;
    // Stores a new snapshot (id 0) or replaces the one with snapshot.id; the id, 0 on failure.
    std::int64_t saveSnapshot(const ArchiveSnapshot& snapshot);
    // Newest first.
    std::vector<ArchiveSnapshot> snapshots(const QString& serial) const;

    // --- cycles -------------------------------------------------------------------------------
    // Stores one cycle file in one transaction, with its decoded header and verdict. A file that
    // is not a cycle file (short, invalid header, too long) is Refused; the same bytes under the
    // same key are AlreadyStored; different bytes under a known name are kept beside the old ones.
    StoreOutcome storeCycle(const QString& serial, const QString& day, const QString& name, const QByteArray& bytes);
    // The names archived for the tool and day (any version), for sync's "already there".
    QStringList cycleNames(const QString& serial, const QString& day) const;
    std::int64_t cycleCount(const QString& serial) const;
    // Cycles of the tool whose day folder lies within [from, to] (an invalid date leaves that side
    // open), ordered by day, name and id.
    std::vector<ArchivedCycle> cycles(const QString& serial, const QDate& from = {}, const QDate& to = {}) const;
    // As cycles(), one at a time without holding them all, with its bytes when withData (else an
    // empty array); stops when fn returns false. False when the query failed.
    bool forEachCycle(const QString& serial, const QDate& from, const QDate& to, bool withData,
                      const std::function<bool(const ArchivedCycle&, const QByteArray&)>& fn) const;
    std::optional<ArchivedCycle> cycle(std::int64_t id) const;
    // The newest version stored under the key (highest id).
    std::optional<ArchivedCycle> cycle(const QString& serial, const QString& day, const QString& name) const;
    QByteArray cycleData(std::int64_t id) const;
    // The days of the tool holding archived cycles within [from, to], in order.
    std::vector<ArchiveDay> days(const QString& serial, const QDate& from = {}, const QDate& to = {}) const;

    // --- press protocols ---------------------------------------------------------------------
    // Assigns the next number (max + 1) in a transaction that serializes writers; 0 on failure.
    int createProtocol(ArchiveProtocol& protocol);
    std::vector<ArchiveProtocol> protocols(const QString& serial = {}) const;

private:
    ArchiveStore(QString location, std::unique_ptr<SqlDialect> dialect);
    bool fail(ArchiveError error, const QString& detail) const;
    bool failFrom(const class QSqlError& error) const;
    bool migrate();
    // The calling thread's statement for sql, prepared once per connection: sync stores one cycle
    // after another, and a server answers every prepare (and its release) at a round trip of its own.
    // Null when it cannot be prepared (the failure recorded).
    QSqlQuery* preparedQuery(const QSqlDatabase& db, const QString& sql) const;
    // Forgets the statements of a connection that is closed or whose statement failed.
    void dropPreparedQueries(const QString& connection) const;

    QString location_;
    QString connectionBase_;
    std::unique_ptr<SqlDialect> dialect_;
    mutable ArchiveError lastError_ = ArchiveError::None;
    mutable QString lastErrorDetail_;
    // By connection name and statement text; guarded by the connections' mutex.
    mutable std::map<std::pair<QString, QString>, std::unique_ptr<QSqlQuery>> prepared_;
};

// The text-table message for an error in the language, naming the location.
QString archiveErrorText(ArchiveError error, const QString& location, std::uint32_t languageIndex);
// "YYYYMMDD" of a date and back; an invalid date from a malformed folder name.
QString dayFolder(const QDate& day);
QDate dayFromFolder(const QString& folder);

// The archive database: connections per thread, the schema and its migrations, and the queries.
#include "archive/ArchiveStore.h"

#include "archive/CurveFeatures.h"
#include "archive/PostgresUrl.h"
#include "archive/SqlDialect.h"
#include "curves/CycleFile.h"
#include "texts/Texte.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMutex>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QVariant>
#include <algorithm>
#include <atomic>

namespace {

// Each store gets its own number, so two stores in one process never share a named QSqlDatabase
// connection or a prepared statement.
std::atomic<int> nextStoreId{1};
std::atomic<int> nextThreadId{1};

// Each thread gets a number, starting at 1, the first time it asks; it keeps that number for its
// whole life. With the store's base this names one connection per store and thread, as Qt requires
// that a connection be used only from the thread that created it.
int threadNumber()
{
    thread_local const int id = nextThreadId++;
    return id;
}

// One lock for Qt's connection registry and for prepared_, which several threads of one store
// reach.
QMutex& connectionsMutex()
{
    static QMutex m;
    return m;
}

// A null QString is bound as a typed SQL NULL, while an empty but non-null one is bound as empty
// text. Callers rely on this difference, for example warrantyStart.
QVariant nullableText(const QString& s)
{
    return s.isNull() ? QVariant(QMetaType::fromType<QString>()) : QVariant(s);
}

// An invalid moment gives a null string, which nullableText binds as NULL.
QString isoText(const QDateTime& t)
{
    return t.isValid() ? t.toString(Qt::ISODate) : QString();
}

QDateTime fromIso(const QVariant& v)
{
    // NULL columns give an invalid QDateTime.
    if (v.isNull())
        return {};
    const QString t = v.toString();
    // The archive's own "yyyy-MM-ddTHH:mm:ss", read by hand: listings convert thousands of them.
    const auto digits = [&t](int at, int n) {
        // digits returns -1 on any non-digit. That makes the QDate or QTime below invalid, and the
        // text then goes to Qt's parser.
        int value = 0;
        for (int i = at; i < at + n; ++i) {
            const int d = t.at(i).digitValue();
            if (d < 0)
                return -1;
            value = value * 10 + d;
        }
        return value;
    };
    // The size check makes every index read by digits lie inside the string. Text with
    // milliseconds or an offset has another length and is handled by QDateTime::fromString below.
    if (t.size() == 19 && t.at(4) == QLatin1Char('-') && t.at(10) == QLatin1Char('T')) {
        const QDate date(digits(0, 4), digits(5, 2), digits(8, 2));
        const QTime time(digits(11, 2), digits(14, 2), digits(17, 2));
        if (date.isValid() && time.isValid())
            return QDateTime(date, time);
    }
    return QDateTime::fromString(t, Qt::ISODate);
}

// The day bounds of a query; an open side takes the widest folder name.
QString lowerDay(const QDate& d)
{
    // An open side uses "00000000" below and "99999999" above, which as text bound every
    // eight-digit folder name, so an invalid date leaves that side unbounded.
    return d.isValid() ? dayFolder(d) : QStringLiteral("00000000");
}
QString upperDay(const QDate& d)
{
    return d.isValid() ? dayFolder(d) : QStringLiteral("99999999");
}

// The order of these columns is the order cycleFromRow reads (0 to 22). forEachCycle appends data
// as column 23.
const char* const CycleColumns =
    "id, serial, day, name, hash, size, recorded, counter, motor_time_ms, switch_off_value, error_bits, "
    "warning_bits, green_from, green_to, yellow_from, yellow_to, voltage, temperature, revolution_ms, peak, "
    "rise_ms, rise_rate, verdict";

ArchivedCycle cycleFromRow(const QSqlQuery& q)
{
    ArchivedCycle c;
    // Reads by position, so it needs a query whose first 23 columns are CycleColumns in order. A
    // NULL rise_ms or rise_rate reads back as 0.
    c.id = q.value(0).toLongLong();
    c.serial = q.value(1).toString();
    c.day = q.value(2).toString();
    c.name = q.value(3).toString();
    c.hash = q.value(4).toString();
    c.size = q.value(5).toInt();
    c.recorded = fromIso(q.value(6));
    c.counter = q.value(7).toLongLong();
    c.motorTimeMs = q.value(8).toInt();
    c.switchOffValue = q.value(9).toInt();
    c.errorBits = q.value(10).toInt();
    c.warningBits = q.value(11).toInt();
    c.greenFrom = q.value(12).toInt();
    c.greenTo = q.value(13).toInt();
    c.yellowFrom = q.value(14).toInt();
    c.yellowTo = q.value(15).toInt();
    c.voltage = q.value(16).toDouble();
    c.temperature = q.value(17).toDouble();
    c.revolutionMs = q.value(18).toInt();
    c.peak = q.value(19).toInt();
    c.riseMs = q.value(20).toInt();
    c.riseRate = q.value(21).toDouble();
    c.verdict = q.value(22).toString();
    return c;
}

// The header's own date and time as text; a header with impossible fields keeps them as they are,
// so nothing the tool wrote is lost to a conversion.
QString recordedText(const CycleFile& f)
{
    // Each field is printed as stored in the header with no range check, so for example a month of
    // 13 stays "13" instead of being lost to a date conversion.
    return QString::asprintf("%04u-%02u-%02uT%02u:%02u:%02u", unsigned(f.Year), unsigned(f.Month), unsigned(f.Day),
                             unsigned(f.Hour), unsigned(f.Minute), unsigned(f.Second));
}

bool validName(const QString& name)
{
    // Names are 1 to 64 characters of letters, digits, '_' and '.', so no separator or other path
    // syntax can enter a stored name.
    if (name.isEmpty() || name.size() > 64)
        return false;
    return std::all_of(name.begin(), name.end(), [](QChar c) { return c.isLetterOrNumber() || c == '_' || c == '.'; });
}

}  // namespace

QString dayFolder(const QDate& day)
{
    return day.toString(QStringLiteral("yyyyMMdd"));
}

QDate dayFromFolder(const QString& folder)
{
    // Exactly eight digits first, then Qt checks the calendar, so a folder with month 13 or day 32
    // gives an invalid date.
    if (folder.size() != 8 || !std::all_of(folder.begin(), folder.end(), [](QChar c) { return c.isDigit(); }))
        return {};
    return QDate::fromString(folder, QStringLiteral("yyyyMMdd"));
}

QString archiveErrorText(ArchiveError error, const QString& location, std::uint32_t languageIndex)
{
    int id = -1;
    // DiskFull and Failed share the generic write-failed text for the location. Every other error
    // gives its language text followed by the location on a second line.
    switch (error) {
    case ArchiveError::None:
        return {};
    case ArchiveError::DiskFull:
    case ArchiveError::Failed:
        return fileWriteFailedText(languageIndex, location);
    case ArchiveError::Damaged:
        id = TextId::ArchiveDamaged;
        break;
    case ArchiveError::TooNew:
        id = TextId::ArchiveTooNew;
        break;
    case ArchiveError::CannotOpen:
        id = TextId::ArchiveCannotOpen;
        break;
    case ArchiveError::Busy:
        id = TextId::ArchiveBusy;
        break;
    }
    // A PostgreSQL location is shown through postgresUrlForDisplay, and a file path with the
    // platform's separators.
    return LangText(languageIndex, id) + QLatin1Char('\n') +
           (isPostgresUrl(location) ? postgresUrlForDisplay(location) : QDir::toNativeSeparators(location));
}

// The base "pd-archive-N" gets "-<thread number>" appended in database() to name each thread's
// connection.
ArchiveStore::ArchiveStore(QString location, std::unique_ptr<SqlDialect> dialect)
    : location_(std::move(location)),
      connectionBase_(QStringLiteral("pd-archive-%1").arg(nextStoreId++)),
      dialect_(std::move(dialect))
{
}

ArchiveStore::~ArchiveStore()
{
    // Holds the registry lock while the connections of every thread are removed, so no database()
    // call of this store can add one meanwhile.
    QMutexLocker lock(&connectionsMutex());
    // Statements go before their connections.
    prepared_.clear();
    for (const QString& name : QSqlDatabase::connectionNames()) {
        // Only this store's connections carry its base followed by '-'.
        if (!name.startsWith(connectionBase_ + QLatin1Char('-')))
            continue;
        // Removing closes it; asking for it from here would be asking another thread's connection.
        QSqlDatabase::removeDatabase(name);
    }
}

bool ArchiveStore::isPostgres() const
{
    return dialect_->isPostgres();
}

bool ArchiveStore::fail(ArchiveError error, const QString& detail) const
{
    // lastError_ and lastErrorDetail_ are changed from const methods too, so even read-only
    // queries leave their failure for callers to inspect.
    lastError_ = error;
    lastErrorDetail_ = detail;
    return false;
}

bool ArchiveStore::failFrom(const QSqlError& error) const
{
    // The dialect maps the driver's error to an ArchiveError. The detail keeps the driver's own
    // text.
    const ArchiveError e = dialect_->classify(error);
    // A server connection that broke stays broken: closed here, the thread's next operation
    // opens a new one instead of failing on the dead one for ever.
    if (e == ArchiveError::CannotOpen && dialect_->isPostgres()) {
        QMutexLocker lock(&connectionsMutex());
        // The same name database() uses for this thread, so only this thread's connection and its
        // cached statements are dropped.
        const QString name = connectionBase_ + QLatin1Char('-') + QString::number(threadNumber());
        if (QSqlDatabase::contains(name)) {
            std::erase_if(prepared_, [&name](const auto& entry) { return entry.first.first == name; });
            // Closing without removing keeps the connection's settings, and database() reopens it
            // on the next call.
            QSqlDatabase::database(name, false).close();
        }
    }
    return fail(e, error.text());
}

QSqlQuery* ArchiveStore::preparedQuery(const QSqlDatabase& db, const QString& sql) const
{
    // Statements are cached per connection and SQL text. A cached pointer stays valid until
    // dropPreparedQueries, a closed server connection or the destructor removes it.
    const std::pair<QString, QString> key{db.connectionName(), sql};
    {
        QMutexLocker lock(&connectionsMutex());
        if (const auto it = prepared_.find(key); it != prepared_.end())
            return it->second.get();
    }
    // Prepared outside the lock, as only this thread uses this connection. insert_or_assign then
    // stores the new statement even if an entry appeared meanwhile.
    auto q = std::make_unique<QSqlQuery>(db);
    if (!q->prepare(sql)) {
        failFrom(q->lastError());
        return nullptr;
    }
    QMutexLocker lock(&connectionsMutex());
    return prepared_.insert_or_assign(key, std::move(q)).first->second.get();
}

void ArchiveStore::dropPreparedQueries(const QString& connection) const
{
    // Used after a failed statement, so the next call prepares fresh statements instead of reusing
    // ones the driver may have left unusable.
    QMutexLocker lock(&connectionsMutex());
    std::erase_if(prepared_, [&connection](const auto& entry) { return entry.first.first == connection; });
}

QSqlDatabase ArchiveStore::database() const
{
    // Each thread opens its own connection on first use. An existing but closed one, for example
    // after failFrom, is opened again instead of being added twice.
    const QString name = connectionBase_ + QLatin1Char('-') + QString::number(threadNumber());
    QSqlDatabase db;
    {
        QMutexLocker lock(&connectionsMutex());
        if (QSqlDatabase::contains(name)) {
            db = QSqlDatabase::database(name, false);
            if (db.isOpen())
                return db;
        } else {
            // Only a new connection is configured; a reopened one keeps the driver and settings it
            // got here.
            db = QSqlDatabase::addDatabase(dialect_->driver(), name);
            dialect_->configure(db, location_);
        }
    }
    // Opening happens outside the lock. The connection is returned even when closed, so callers
    // test isOpen() or see their own queries fail.
    if (!db.open()) {
        failFrom(db.lastError());
        // A generic failure while opening is reported as CannotOpen, so the user reads that the
        // archive could not be opened and not that a write failed.
        if (lastError_ == ArchiveError::Failed)
            lastError_ = ArchiveError::CannotOpen;
        return db;
    }
    if (!dialect_->prepareConnection(db)) {
        QSqlQuery probe(db);
        // The first statement on a foreign file is where SQLite finds it is no database.
        failFrom(db.lastError().isValid() ? db.lastError() : probe.lastError());
        // Closed after a failed preparation, so callers see !isOpen() and the next call tries the
        // whole opening again.
        db.close();
    }
    return db;
}

std::unique_ptr<ArchiveStore> ArchiveStore::open(const QString& location, ArchiveError* error, QString* detail)
{
    // error and detail may be null. Each refusal fills in only what was given and returns no
    // store.
    auto refuse = [&](ArchiveError e, const QString& d) -> std::unique_ptr<ArchiveStore> {
        if (error)
            *error = e;
        if (detail)
            *detail = d;
        return nullptr;
    };
    auto dialect = SqlDialect::forLocation(location);
    // A missing Qt SQL driver is found before any connection name is registered.
    if (!QSqlDatabase::isDriverAvailable(dialect->driver()))
        return refuse(ArchiveError::CannotOpen, QStringLiteral("Qt SQL driver %1 is not installed").arg(dialect->driver()));
    if (dialect->isPostgres()) {
        if (const PostgresUrl url = parsePostgresUrl(location); !url.valid)
            return refuse(ArchiveError::CannotOpen, QStringLiteral("not a usable postgresql:// URL: ") + url.error);
    } else {
        const QFileInfo info(location);
        // An SQLite file is only created in a folder that exists, and an existing path must be a
        // regular file.
        if (!info.absoluteDir().exists())
            return refuse(ArchiveError::CannotOpen, QStringLiteral("folder does not exist"));
        if (info.exists()) {
            if (!info.isFile())
                return refuse(ArchiveError::CannotOpen, QStringLiteral("not a regular file"));
            // Anything but an SQLite file (or an empty one, which SQLite itself would start) is
            // refused before the driver could write to it.
            QFile f(location);
            if (!f.open(QIODevice::ReadOnly))
                return refuse(ArchiveError::CannotOpen, f.errorString());
            const QByteArray head = f.read(16);
            // The first 16 bytes must be SQLite's header. An empty file reads no bytes and passes,
            // as SQLite starts a new database in it.
            if (!head.isEmpty() && head != QByteArray("SQLite format 3\0", 16))
                return refuse(ArchiveError::Damaged, QStringLiteral("not an SQLite database"));
        }
    }
    std::unique_ptr<ArchiveStore> store(new ArchiveStore(location, std::move(dialect)));
    // The first connection, made on the opening thread, also runs the migration and the archive
    // preparation.
    QSqlDatabase db = store->database();
    if (!db.isOpen())
        return refuse(store->lastError_, store->lastErrorDetail_);
    if (!store->migrate())
        return refuse(store->lastError_, store->lastErrorDetail_);
    // In-memory databases (the fuzzer's) have no WAL; they are used by one connection only.
    if (location != QLatin1String(":memory:") && !store->dialect_->prepareArchive(db))
        return refuse(ArchiveError::CannotOpen, db.lastError().text());
    // Clears errors left by the checks, so a new store begins with lastError() None.
    store->lastError_ = ArchiveError::None;
    store->lastErrorDetail_.clear();
    return store;
}

bool ArchiveStore::migrate()
{
    QSqlDatabase db = database();
    // A negative version means the schema version could not be read. A probe statement then makes
    // the driver name the cause, and a generic failure counts as Damaged.
    const int version = dialect_->schemaVersion(db);
    if (version < 0) {
        QSqlQuery probe(db);
        probe.exec(QStringLiteral("SELECT 1"));
        const ArchiveError e = dialect_->classify(db.lastError());
        return fail(e == ArchiveError::Failed ? ArchiveError::Damaged : e, db.lastError().text());
    }
    // An archive written by a newer schema is refused untouched rather than read with columns this
    // code may not know.
    if (version > ArchiveSchemaVersion)
        return fail(ArchiveError::TooNew, QStringLiteral("schema version %1").arg(version));
    if (version == ArchiveSchemaVersion) {
        // Every table must answer; a damaged page or a foreign file with our version number does not.
        QSqlQuery q(db);
        // Each table answers a query that reads at most one row, so even a large archive is probed
        // quickly.
        for (const char* table : {"tools", "snapshots", "cycles", "protocols"})
            if (!q.exec(QStringLiteral("SELECT COUNT(*) FROM (SELECT 1 FROM %1 LIMIT 1) AS probe").arg(QLatin1String(table)))) {
                const ArchiveError e = dialect_->classify(q.lastError());
                return fail(e == ArchiveError::Failed ? ArchiveError::Damaged : e, q.lastError().text());
            }
        return true;
    }

    // The write lock is taken before the version is read again, so two programs cannot both create
    // the schema.
    if (!dialect_->beginWrite(db))
        return failFrom(db.lastError());
    // Another program may have created the schema while this one waited for the lock.
    const int now = dialect_->schemaVersion(db);
    // The schema came from another program while this one waited: the empty transaction is
    // committed and nothing is created.
    if (now == ArchiveSchemaVersion) {
        QSqlQuery(db).exec(QStringLiteral("COMMIT"));
        return true;
    }
    if (!dialect_->isPostgres() && now == 0) {
        // A database of something else is not taken over.
        QSqlQuery q(db);
        // On SQLite, version 0 with any table, index or view in sqlite_master means the file
        // belongs to another program. The transaction is rolled back and the file is left
        // unchanged.
        if (q.exec(QStringLiteral("SELECT COUNT(*) FROM sqlite_master")) && q.next() && q.value(0).toInt() > 0) {
            QSqlQuery(db).exec(QStringLiteral("ROLLBACK"));
            return fail(ArchiveError::Damaged, QStringLiteral("a database of another program"));
        }
    }
    // Id, blob and real column types come from the dialect, so one schema text serves SQLite and
    // PostgreSQL.
    const QString id = dialect_->idColumn();
    const QString blob = dialect_->blobType();
    const QString real = dialect_->realType();
    // Version 0 to 1: the whole schema. Later versions add their steps below, each guarded by
    // the version it starts from, so an archive of any age is brought up step by step.
    QStringList steps;
    // All of version 1 is created only from version 0. A later step would go below with its own
    // guard.
    if (now < 1) {
        steps << QStringLiteral("CREATE TABLE tools(serial TEXT PRIMARY KEY, type TEXT, hw_version TEXT, "
                                "sw_version TEXT, first_seen TEXT, last_seen TEXT)")
              << QStringLiteral("CREATE TABLE snapshots(id %1, serial TEXT NOT NULL, taken TEXT, cycle_count BIGINT, "
                                "operating_time BIGINT, service_counter BIGINT, warranty_start TEXT, error_bits INTEGER, "
                                "warning_bits INTEGER, voltage %2, temperature %2, param_block %3, diary_customer TEXT, "
                                "diary_service TEXT)")
                     .arg(id, real, blob)
              << QStringLiteral("CREATE INDEX snapshots_by_tool ON snapshots(serial, taken)")
              << QStringLiteral("CREATE TABLE cycles(id %1, serial TEXT NOT NULL, day TEXT NOT NULL, name TEXT NOT NULL, "
                                "hash TEXT NOT NULL, size INTEGER NOT NULL, data %3 NOT NULL, recorded TEXT, counter BIGINT, "
                                "motor_time_ms INTEGER, switch_off_value INTEGER, error_bits INTEGER, warning_bits INTEGER, "
                                "green_from INTEGER, green_to INTEGER, yellow_from INTEGER, yellow_to INTEGER, voltage %2, "
                                "temperature %2, revolution_ms INTEGER, peak INTEGER, rise_ms INTEGER, rise_rate %2, "
                                "verdict TEXT, UNIQUE(serial, day, name, hash))")
                     .arg(id, real, blob)
              << QStringLiteral("CREATE INDEX cycles_by_day ON cycles(serial, day, name)")
              << QStringLiteral("CREATE INDEX cycles_by_time ON cycles(serial, recorded)")
              << QStringLiteral("CREATE TABLE protocols(number INTEGER PRIMARY KEY, serial TEXT, created TEXT, "
                                "from_day TEXT, to_day TEXT, customer TEXT, site TEXT, technician TEXT, cycle_ids TEXT)");
    }
    QSqlQuery q(db);
    for (const QString& sql : steps) {
        // The first failing step rolls back every step before it. Its error is taken before the
        // ROLLBACK statement could replace it.
        if (!q.exec(sql)) {
            const QSqlError e = q.lastError();
            QSqlQuery(db).exec(QStringLiteral("ROLLBACK"));
            return failFrom(e);
        }
    }
    // The version number is written in the same transaction as the steps, so an archive never
    // shows a version whose tables are missing.
    if (!dialect_->setSchemaVersion(db, ArchiveSchemaVersion) || !q.exec(QStringLiteral("COMMIT"))) {
        const QSqlError e = db.lastError().isValid() ? db.lastError() : q.lastError();
        QSqlQuery(db).exec(QStringLiteral("ROLLBACK"));
        return failFrom(e);
    }
    return true;
}

// --- tools and snapshots ------------------------------------------------------------------------

bool ArchiveStore::recordTool(const ArchiveTool& tool)
{
    // The serial is the key of tools, so a tool without one is refused before any connection is
    // used.
    if (tool.serial.isEmpty())
        return fail(ArchiveError::Failed, QStringLiteral("a tool without serial number"));
    QSqlDatabase db = database();
    QSqlQuery q(db);
    // Upsert. A NULL in the new row keeps the stored type or version, first_seen only moves
    // earlier and last_seen only moves later. ISO texts of one form compare in time order.
    q.prepare(QStringLiteral(
        "INSERT INTO tools(serial, type, hw_version, sw_version, first_seen, last_seen) VALUES (?, ?, ?, ?, ?, ?) "
        "ON CONFLICT(serial) DO UPDATE SET "
        "type = COALESCE(excluded.type, tools.type), "
        "hw_version = COALESCE(excluded.hw_version, tools.hw_version), "
        "sw_version = COALESCE(excluded.sw_version, tools.sw_version), "
        "first_seen = CASE WHEN tools.first_seen IS NULL OR excluded.first_seen < tools.first_seen "
        "THEN excluded.first_seen ELSE tools.first_seen END, "
        "last_seen = CASE WHEN tools.last_seen IS NULL OR excluded.last_seen > tools.last_seen "
        "THEN excluded.last_seen ELSE tools.last_seen END"));
    // A missing side takes the other. With both invalid both are NULL, and in the CASE a NULL
    // comparison is not true, so the stored moments stay.
    const QString first = isoText(tool.firstSeen.isValid() ? tool.firstSeen : tool.lastSeen);
    const QString last = isoText(tool.lastSeen.isValid() ? tool.lastSeen : tool.firstSeen);
    q.addBindValue(tool.serial);
    // Empty text is bound as NULL so that the COALESCE above keeps what the archive already has.
    q.addBindValue(nullableText(tool.type.isEmpty() ? QString() : tool.type));
    q.addBindValue(nullableText(tool.hwVersion.isEmpty() ? QString() : tool.hwVersion));
    q.addBindValue(nullableText(tool.swVersion.isEmpty() ? QString() : tool.swVersion));
    q.addBindValue(nullableText(first));
    q.addBindValue(nullableText(last));
    if (!q.exec())
        return failFrom(q.lastError());
    return true;
}

std::vector<ArchiveTool> ArchiveStore::tools() const
{
    std::vector<ArchiveTool> out;
    QSqlQuery q(database());
    q.setForwardOnly(true);
    // The subquery counts each tool's stored cycles. Tools come ordered by serial.
    if (!q.exec(QStringLiteral("SELECT t.serial, t.type, t.hw_version, t.sw_version, t.first_seen, t.last_seen, "
                               "(SELECT COUNT(*) FROM cycles c WHERE c.serial = t.serial) FROM tools t ORDER BY t.serial"))) {
        failFrom(q.lastError());
        return out;
    }
    while (q.next()) {
        ArchiveTool t;
        t.serial = q.value(0).toString();
        t.type = q.value(1).toString();
        t.hwVersion = q.value(2).toString();
        t.swVersion = q.value(3).toString();
        t.firstSeen = fromIso(q.value(4));
        t.lastSeen = fromIso(q.value(5));
        t.cycles = q.value(6).toLongLong();
        out.push_back(std::move(t));
    }
    return out;
}

std::optional<ArchiveTool> ArchiveStore::tool(const QString& serial) const
{
    // Reads every tool with its cycle count and picks the one with this serial; there is no query
    // of its own.
    for (ArchiveTool& t : tools())
        if (t.serial == serial)
            return std::move(t);
    return std::nullopt;
}

std::int64_t ArchiveStore::saveSnapshot(const ArchiveSnapshot& s)
{
    QSqlQuery q(database());
    // id 0 inserts a row and gets its new id back through RETURNING. Any other id updates that
    // row.
    const bool update = s.id != 0;
    if (update)
        q.prepare(QStringLiteral("UPDATE snapshots SET serial = ?, taken = ?, cycle_count = ?, operating_time = ?, "
                                 "service_counter = ?, warranty_start = ?, error_bits = ?, warning_bits = ?, voltage = ?, "
                                 "temperature = ?, param_block = ?, diary_customer = ?, diary_service = ? WHERE id = ?"));
    else
        q.prepare(QStringLiteral("INSERT INTO snapshots(serial, taken, cycle_count, operating_time, service_counter, "
                                 "warranty_start, error_bits, warning_bits, voltage, temperature, param_block, "
                                 "diary_customer, diary_service) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?) RETURNING id"));
    q.addBindValue(s.serial);
    q.addBindValue(isoText(s.taken));
    q.addBindValue(qint64(s.cycleCount));
    q.addBindValue(qint64(s.operatingTime));
    q.addBindValue(qint64(s.serviceCounter));
    q.addBindValue(nullableText(s.warrantyStart));
    q.addBindValue(s.errorBits);
    q.addBindValue(s.warningBits);
    q.addBindValue(s.voltage);
    q.addBindValue(s.temperature);
    q.addBindValue(s.paramBlock.isNull() ? QVariant(QMetaType::fromType<QByteArray>()) : QVariant(s.paramBlock));
    q.addBindValue(nullableText(s.diaryCustomer));
    q.addBindValue(nullableText(s.diaryService));
    if (update)
        q.addBindValue(qint64(s.id));
    if (!q.exec()) {
        failFrom(q.lastError());
        return 0;
    }
    // An update that matched no row, for example an id no longer in the archive, returns 0 as a
    // failure would.
    if (update)
        return q.numRowsAffected() == 1 ? s.id : 0;
    return q.next() ? q.value(0).toLongLong() : 0;
}

std::vector<ArchiveSnapshot> ArchiveStore::snapshots(const QString& serial) const
{
    std::vector<ArchiveSnapshot> out;
    QSqlQuery q(database());
    q.setForwardOnly(true);
    // Newest first; ties in taken are ordered by id, newest first as well.
    q.prepare(QStringLiteral("SELECT id, serial, taken, cycle_count, operating_time, service_counter, warranty_start, "
                             "error_bits, warning_bits, voltage, temperature, param_block, diary_customer, diary_service "
                             "FROM snapshots WHERE serial = ? ORDER BY taken DESC, id DESC"));
    q.addBindValue(serial);
    if (!q.exec()) {
        failFrom(q.lastError());
        return out;
    }
    while (q.next()) {
        ArchiveSnapshot s;
        s.id = q.value(0).toLongLong();
        s.serial = q.value(1).toString();
        s.taken = fromIso(q.value(2));
        // Counters are read with toInt although the columns are BIGINT.
        s.cycleCount = q.value(3).toInt();
        s.operatingTime = q.value(4).toInt();
        s.serviceCounter = q.value(5).toInt();
        // NULL texts come back as null strings, so the difference nullableText wrote is kept when
        // reading.
        s.warrantyStart = q.value(6).isNull() ? QString() : q.value(6).toString();
        s.errorBits = q.value(7).toInt();
        s.warningBits = q.value(8).toInt();
        s.voltage = q.value(9).toDouble();
        s.temperature = q.value(10).toDouble();
        s.paramBlock = q.value(11).toByteArray();
        s.diaryCustomer = q.value(12).isNull() ? QString() : q.value(12).toString();
        s.diaryService = q.value(13).isNull() ? QString() : q.value(13).toString();
        out.push_back(std::move(s));
    }
    return out;
}

// --- cycles -------------------------------------------------------------------------------------

StoreOutcome ArchiveStore::storeCycle(const QString& serial, const QString& day, const QString& name,
                                      const QByteArray& bytes)
{
    const auto span = std::span<const std::uint8_t>(reinterpret_cast<const std::uint8_t*>(bytes.constData()),
                                                    static_cast<std::size_t>(bytes.size()));
    // Bad serial, day folder, name or size gives Refused, not Failed. lastError is still set, but
    // callers such as the recorder report only Failed.
    if (serial.isEmpty() || !dayFromFolder(day).isValid() || !validName(name) ||
        static_cast<std::size_t>(bytes.size()) > CycleFileMaxSize) {
        fail(ArchiveError::Failed, QStringLiteral("not a cycle file"));
        return StoreOutcome::Refused;
    }
    // The bytes must parse as a cycle file. The header and curve features found here fill the
    // columns beside the raw bytes.
    const std::optional<JudgedCycle> judged = judgeCycleFile(span);
    if (!judged) {
        fail(ArchiveError::Failed, QStringLiteral("not a cycle file"));
        return StoreOutcome::Refused;
    }
    const CycleFile* header = &judged->header;
    const CurveFeatures& features = judged->features;
    // The SHA-256 of the whole file, in hex. Stored with serial, day and name, it lets a file
    // whose content changed under the same name add a new row, while a second copy of the same
    // content does not.
    const QString hash =
        QString::fromLatin1(QCryptographicHash::hash(bytes, QCryptographicHash::Sha256).toHex());

    const QSqlDatabase db = database();
    QSqlQuery* const query = preparedQuery(db, QStringLiteral(
        "INSERT INTO cycles(serial, day, name, hash, size, data, recorded, counter, motor_time_ms, switch_off_value, "
        "error_bits, warning_bits, green_from, green_to, yellow_from, yellow_to, voltage, temperature, revolution_ms, "
        "peak, rise_ms, rise_rate, verdict) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?) "
        "ON CONFLICT(serial, day, name, hash) DO NOTHING"));
    if (!query)
        return StoreOutcome::Failed;
    QSqlQuery& q = *query;
    // Values are bound by position 0 to 22 on the cached statement, in the order of the column
    // list above.
    int at = 0;
    const auto bind = [&q, &at](const QVariant& v) { q.bindValue(at++, v); };
    bind(serial);
    bind(day);
    bind(name);
    bind(hash);
    bind(static_cast<int>(bytes.size()));
    bind(bytes);
    bind(recordedText(*header));
    bind(qint64(header->CycleCounter));
    bind(header->MotorTimeMs);
    bind(int(header->SwitchOffWorkValue));
    bind(int(header->ErrorFlags));
    bind(int(header->WarningFlags));
    bind(int(header->bands.GreenFrom));
    bind(int(header->bands.GreenTo));
    bind(int(header->bands.YellowFrom));
    bind(int(header->bands.YellowTo));
    // The header stores the voltage in tenths: 125 becomes 12.5.
    bind(header->BatteryVoltage10 / 10.0);
    bind(double(header->chipTemperature()));
    bind(int(header->RevolutionTimeMs));
    bind(features.peak);
    // A missing rise time or rate is bound as a typed NULL and reads back as 0.
    bind(features.riseMs ? QVariant(*features.riseMs) : QVariant(QMetaType::fromType<int>()));
    bind(features.riseRate ? QVariant(*features.riseRate) : QVariant(QMetaType::fromType<double>()));
    bind(QString::fromLatin1(verdictCsvWord(judged->verdict)));
    // One statement: SQLite and PostgreSQL each make it one transaction, so a killed program
    // leaves the cycle stored whole or not at all.
    if (!q.exec()) {
        const QSqlError e = q.lastError();
        // The cached statements of this connection are dropped before the error is classified. For
        // PostgreSQL, failFrom may also close the connection.
        dropPreparedQueries(db.connectionName());
        failFrom(e);
        return StoreOutcome::Failed;
    }
    // ON CONFLICT DO NOTHING changes no row for a file already stored under the same key, which is
    // reported as AlreadyStored.
    return q.numRowsAffected() > 0 ? StoreOutcome::Added : StoreOutcome::AlreadyStored;
}

QStringList ArchiveStore::cycleNames(const QString& serial, const QString& day) const
{
    QStringList out;
    QSqlQuery q(database());
    q.setForwardOnly(true);
    // DISTINCT, because one name can be stored with several hashes.
    q.prepare(QStringLiteral("SELECT DISTINCT name FROM cycles WHERE serial = ? AND day = ? ORDER BY name"));
    q.addBindValue(serial);
    q.addBindValue(day);
    if (!q.exec()) {
        failFrom(q.lastError());
        return out;
    }
    while (q.next())
        out << q.value(0).toString();
    return out;
}

std::int64_t ArchiveStore::cycleCount(const QString& serial) const
{
    QSqlQuery q(database());
    q.prepare(QStringLiteral("SELECT COUNT(*) FROM cycles WHERE serial = ?"));
    q.addBindValue(serial);
    // -1 tells a failure apart from a tool with no cycles.
    if (!q.exec() || !q.next()) {
        failFrom(q.lastError());
        return -1;
    }
    return q.value(0).toLongLong();
}

std::vector<ArchivedCycle> ArchiveStore::cycles(const QString& serial, const QDate& from, const QDate& to) const
{
    std::vector<ArchivedCycle> out;
    // The callback always returns true, so every matching cycle is collected, without its data.
    forEachCycle(serial, from, to, false, [&](const ArchivedCycle& c, const QByteArray&) {
        out.push_back(c);
        return true;
    });
    return out;
}

bool ArchiveStore::forEachCycle(const QString& serial, const QDate& from, const QDate& to, bool withData,
                                const std::function<bool(const ArchivedCycle&, const QByteArray&)>& fn) const
{
    QSqlQuery q(database());
    q.setForwardOnly(true);
    // Both day bounds are inclusive. Rows come by day, then name, then id, and the data column is
    // selected only when asked for.
    q.prepare(QStringLiteral("SELECT %1%2 FROM cycles WHERE serial = ? AND day >= ? AND day <= ? ORDER BY day, name, id")
                  .arg(QLatin1String(CycleColumns), withData ? QStringLiteral(", data") : QString()));
    q.addBindValue(serial);
    q.addBindValue(lowerDay(from));
    q.addBindValue(upperDay(to));
    if (!q.exec())
        return failFrom(q.lastError());
    const QByteArray none;
    while (q.next()) {
        const ArchivedCycle c = cycleFromRow(q);
        // A callback that returns false stops the walk early, and the method still returns true.
        // Without data, every call gets the same empty array.
        if (!fn(c, withData ? q.value(23).toByteArray() : none))
            break;
    }
    return true;
}

std::optional<ArchivedCycle> ArchiveStore::cycle(std::int64_t id) const
{
    QSqlQuery q(database());
    q.prepare(QStringLiteral("SELECT %1 FROM cycles WHERE id = ?").arg(QLatin1String(CycleColumns)));
    q.addBindValue(qint64(id));
    if (!q.exec()) {
        failFrom(q.lastError());
        return std::nullopt;
    }
    if (!q.next())
        return std::nullopt;
    return cycleFromRow(q);
}

std::optional<ArchivedCycle> ArchiveStore::cycle(const QString& serial, const QString& day, const QString& name) const
{
    QSqlQuery q(database());
    // A name stored with several hashes gives its newest row, the one with the highest id.
    q.prepare(QStringLiteral("SELECT %1 FROM cycles WHERE serial = ? AND day = ? AND name = ? ORDER BY id DESC LIMIT 1")
                  .arg(QLatin1String(CycleColumns)));
    q.addBindValue(serial);
    q.addBindValue(day);
    q.addBindValue(name);
    if (!q.exec()) {
        failFrom(q.lastError());
        return std::nullopt;
    }
    if (!q.next())
        return std::nullopt;
    return cycleFromRow(q);
}

QByteArray ArchiveStore::cycleData(std::int64_t id) const
{
    QSqlQuery q(database());
    q.prepare(QStringLiteral("SELECT data FROM cycles WHERE id = ?"));
    q.addBindValue(qint64(id));
    if (!q.exec()) {
        failFrom(q.lastError());
        return {};
    }
    // Both a missing id and a failed query give an empty array. Only lastError() tells them apart,
    // which is how ArchiveCopy checks.
    return q.next() ? q.value(0).toByteArray() : QByteArray();
}

std::vector<ArchiveDay> ArchiveStore::days(const QString& serial, const QDate& from, const QDate& to) const
{
    std::vector<ArchiveDay> out;
    QSqlQuery q(database());
    q.setForwardOnly(true);
    // One entry per day that has cycles, in day order. Days without cycles do not appear.
    q.prepare(QStringLiteral("SELECT day, COUNT(*) FROM cycles WHERE serial = ? AND day >= ? AND day <= ? "
                             "GROUP BY day ORDER BY day"));
    q.addBindValue(serial);
    q.addBindValue(lowerDay(from));
    q.addBindValue(upperDay(to));
    if (!q.exec()) {
        failFrom(q.lastError());
        return out;
    }
    while (q.next())
        out.push_back({dayFromFolder(q.value(0).toString()), q.value(1).toInt()});
    return out;
}

// --- press protocols ----------------------------------------------------------------------------

int ArchiveStore::createProtocol(ArchiveProtocol& p)
{
    QSqlDatabase db = database();
    // The write lock on protocols is held until COMMIT, so two programs cannot read the same
    // maximum and take the same number.
    if (!dialect_->beginWrite(db, QStringLiteral("protocols")))
        return failFrom(db.lastError()), 0;
    auto rollback = [&](const QSqlError& e) {
        QSqlQuery(db).exec(QStringLiteral("ROLLBACK"));
        failFrom(e);
        return 0;
    };
    QSqlQuery q(db);
    // The next number is one more than the highest, so the first protocol gets 1 and numbers stay
    // consecutive when none are deleted.
    if (!q.exec(QStringLiteral("SELECT COALESCE(MAX(number), 0) + 1 FROM protocols")) || !q.next())
        return rollback(q.lastError());
    const int number = q.value(0).toInt();
    QStringList ids;
    for (std::int64_t id : p.cycleIds)
        ids << QString::number(id);
    // A protocol without a creation moment gets the current local time.
    const QDateTime created = p.created.isValid() ? p.created : QDateTime::currentDateTime();
    q.prepare(QStringLiteral("INSERT INTO protocols(number, serial, created, from_day, to_day, customer, site, technician, "
                             "cycle_ids) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?)"));
    q.addBindValue(number);
    q.addBindValue(p.serial);
    q.addBindValue(isoText(created));
    q.addBindValue(p.fromDay);
    q.addBindValue(p.toDay);
    q.addBindValue(p.customer);
    q.addBindValue(p.site);
    q.addBindValue(p.technician);
    // Cycle ids are stored as one comma-separated text. protocols() splits it again.
    q.addBindValue(ids.join(QLatin1Char(',')));
    if (!q.exec())
        return rollback(q.lastError());
    if (!q.exec(QStringLiteral("COMMIT")))
        return rollback(q.lastError());
    // The caller's protocol gets its number and moment only after the commit succeeded.
    p.number = number;
    p.created = created;
    return number;
}

std::vector<ArchiveProtocol> ArchiveStore::protocols(const QString& serial) const
{
    std::vector<ArchiveProtocol> out;
    QSqlQuery q(database());
    q.setForwardOnly(true);
    const QString columns = QStringLiteral("SELECT number, serial, created, from_day, to_day, customer, site, technician, "
                                           "cycle_ids FROM protocols");
    // An empty serial lists the protocols of every tool.
    if (serial.isEmpty()) {
        q.prepare(columns + QStringLiteral(" ORDER BY number"));
    } else {
        q.prepare(columns + QStringLiteral(" WHERE serial = ? ORDER BY number"));
        q.addBindValue(serial);
    }
    if (!q.exec()) {
        failFrom(q.lastError());
        return out;
    }
    while (q.next()) {
        ArchiveProtocol p;
        p.number = q.value(0).toInt();
        p.serial = q.value(1).toString();
        p.created = fromIso(q.value(2));
        p.fromDay = q.value(3).toString();
        p.toDay = q.value(4).toString();
        p.customer = q.value(5).toString();
        p.site = q.value(6).toString();
        p.technician = q.value(7).toString();
        // Empty parts are skipped, so an empty cycle_ids text gives an empty list rather than an
        // id of 0.
        for (const QString& id : q.value(8).toString().split(QLatin1Char(','), Qt::SkipEmptyParts))
            p.cycleIds.push_back(id.toLongLong());
        out.push_back(std::move(p));
    }
    return out;
}

// SQLite and PostgreSQL as the archive uses them.
#include "archive/SqlDialect.h"

#include "archive/ArchiveStore.h"
#include "archive/PostgresUrl.h"

#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QVariant>

namespace {

// Seconds libpq waits for a server to accept a connection.
constexpr int PostgresConnectTimeoutS = 5;
// The advisory lock that serializes schema changes between programs ("pdar").
constexpr int SchemaLockKey = 0x70646172;

bool run(QSqlDatabase& db, const QString& sql)
{
    QSqlQuery q(db);
    return q.exec(sql);
}

class SqliteDialect final : public SqlDialect {
public:
    bool isPostgres() const override { return false; }
    QString driver() const override { return QStringLiteral("QSQLITE"); }
    void configure(QSqlDatabase& db, const QString& location) const override
    {
        db.setDatabaseName(location);
        // The driver's own busy handler waits for another program's lock instead of failing at once.
        db.setConnectOptions(QStringLiteral("QSQLITE_BUSY_TIMEOUT=%1").arg(ArchiveBusyTimeoutMs));
    }
    bool prepareConnection(QSqlDatabase& db) const override
    {
        // NORMAL sync in WAL mode is durable across a killed program (only a power loss can drop
        // the last transactions, never corrupt the file).
        return run(db, QStringLiteral("PRAGMA synchronous=NORMAL")) && run(db, QStringLiteral("PRAGMA foreign_keys=ON"));
    }
    bool prepareArchive(QSqlDatabase& db) const override
    {
        // WAL lets the window read while the command line writes; it stays set in the file.
        QSqlQuery q(db);
        return q.exec(QStringLiteral("PRAGMA journal_mode=WAL")) && q.next() &&
               q.value(0).toString().compare(QLatin1String("wal"), Qt::CaseInsensitive) == 0;
    }
    QString idColumn() const override { return QStringLiteral("INTEGER PRIMARY KEY"); }
    QString blobType() const override { return QStringLiteral("BLOB"); }
    int schemaVersion(QSqlDatabase& db) const override
    {
        QSqlQuery q(db);
        if (!q.exec(QStringLiteral("PRAGMA user_version")) || !q.next())
            return -1;
        return q.value(0).toInt();
    }
    bool setSchemaVersion(QSqlDatabase& db, int version) const override
    {
        return run(db, QStringLiteral("PRAGMA user_version=%1").arg(version));
    }
    bool beginWrite(QSqlDatabase& db, const QString&) const override
    {
        return run(db, QStringLiteral("BEGIN IMMEDIATE"));
    }
    ArchiveError classify(const QSqlError& error) const override
    {
        // The driver reports SQLite's result code; an extended code carries it in its low byte.
        bool ok = false;
        const int code = error.nativeErrorCode().toInt(&ok) & 0xFF;
        if (!ok)
            return ArchiveError::Failed;
        switch (code) {
        case 5:   // SQLITE_BUSY
        case 6:   // SQLITE_LOCKED
            return ArchiveError::Busy;
        case 11:  // SQLITE_CORRUPT
        case 26:  // SQLITE_NOTADB
            return ArchiveError::Damaged;
        case 13:  // SQLITE_FULL
            return ArchiveError::DiskFull;
        case 14:  // SQLITE_CANTOPEN
        case 8:   // SQLITE_READONLY
        case 23:  // SQLITE_AUTH
            return ArchiveError::CannotOpen;
        default:
            return ArchiveError::Failed;
        }
    }
};

class PostgresDialect final : public SqlDialect {
public:
    bool isPostgres() const override { return true; }
    QString driver() const override { return QStringLiteral("QPSQL"); }
    void configure(QSqlDatabase& db, const QString& location) const override
    {
        // ArchiveStore::open refuses a URL that does not parse, so this one does.
        const PostgresUrl url = parsePostgresUrl(location);
        db.setHostName(url.host);
        if (url.port > 0)
            db.setPort(url.port);
        db.setUserName(url.user);
        db.setPassword(url.password);
        db.setDatabaseName(url.database);
        // A server that does not answer must not hold the window: a bounded connect, and a
        // connection whose packets go unanswered counts as broken (the URL may say otherwise).
        QStringList options = url.options;
        auto setDefault = [&options](const QString& key, const QString& value) {
            for (const QString& o : options)
                if (o.startsWith(key + QLatin1Char('=')))
                    return;
            options << key + QStringLiteral("='") + value + QLatin1Char('\'');
        };
        setDefault(QStringLiteral("connect_timeout"), QString::number(PostgresConnectTimeoutS));
        setDefault(QStringLiteral("tcp_user_timeout"), QString::number(ArchiveBusyTimeoutMs));
        db.setConnectOptions(options.join(QLatin1Char(';')));
    }
    bool prepareConnection(QSqlDatabase& db) const override
    {
        // A lock held by another program is waited for as long as SQLite's busy timeout.
        return run(db, QStringLiteral("SET lock_timeout = %1").arg(ArchiveBusyTimeoutMs));
    }
    bool prepareArchive(QSqlDatabase&) const override { return true; }
    QString idColumn() const override { return QStringLiteral("BIGINT GENERATED BY DEFAULT AS IDENTITY PRIMARY KEY"); }
    QString blobType() const override { return QStringLiteral("BYTEA"); }
    int schemaVersion(QSqlDatabase& db) const override
    {
        QSqlQuery q(db);
        // Read from pg_class, not with to_regclass: its cached catalogue can miss a table another
        // program created while this one waited for the schema lock.
        if (!q.exec(QStringLiteral("SELECT EXISTS (SELECT 1 FROM pg_catalog.pg_class c JOIN pg_catalog.pg_namespace n "
                                   "ON n.oid = c.relnamespace WHERE c.relname = 'schema_version' "
                                   "AND n.nspname = current_schema())")) ||
            !q.next())
            return -1;
        if (!q.value(0).toBool())
            return 0;
        if (!q.exec(QStringLiteral("SELECT version FROM schema_version")))
            return -1;
        return q.next() ? q.value(0).toInt() : 0;
    }
    bool setSchemaVersion(QSqlDatabase& db, int version) const override
    {
        return run(db, QStringLiteral("CREATE TABLE IF NOT EXISTS schema_version(version INTEGER NOT NULL)")) &&
               run(db, QStringLiteral("DELETE FROM schema_version")) &&
               run(db, QStringLiteral("INSERT INTO schema_version(version) VALUES (%1)").arg(version));
    }
    bool beginWrite(QSqlDatabase& db, const QString& lockTable) const override
    {
        if (!run(db, QStringLiteral("BEGIN")))
            return false;
        // Without a table (the schema's creation and migrations) a lock of the archive's own:
        // two programs opening a fresh database at once would otherwise both create the tables.
        if (lockTable.isEmpty()) {
            if (run(db, QStringLiteral("SELECT pg_advisory_xact_lock(%1)").arg(SchemaLockKey)))
                return true;
            run(db, QStringLiteral("ROLLBACK"));
            return false;
        }
        if (run(db, QStringLiteral("LOCK TABLE %1 IN EXCLUSIVE MODE").arg(lockTable)))
            return true;
        run(db, QStringLiteral("ROLLBACK"));
        return false;
    }
    ArchiveError classify(const QSqlError& error) const override
    {
        const QString state = error.nativeErrorCode();
        if (state == QLatin1String("53100"))  // disk_full
            return ArchiveError::DiskFull;
        if (state == QLatin1String("55P03") || state == QLatin1String("40P01"))  // lock_not_available, deadlock
            return ArchiveError::Busy;
        if (state.startsWith(QLatin1String("XX")))  // internal error, data_corrupted, index_corrupted
            return ArchiveError::Damaged;
        // No SQLSTATE: libpq's own error, the connection is gone ("server closed the connection
        // unexpectedly"); 57P0x: the server is shutting down or starting.
        if (state.isEmpty() || state.startsWith(QLatin1String("57P")) || state.startsWith(QLatin1String("08")) ||
            state.startsWith(QLatin1String("28")) || error.type() == QSqlError::ConnectionError)
            return ArchiveError::CannotOpen;
        return ArchiveError::Failed;
    }
};

}  // namespace

std::unique_ptr<SqlDialect> SqlDialect::forLocation(const QString& location)
{
    if (isPostgresUrl(location))
        return std::make_unique<PostgresDialect>();
    return std::make_unique<SqliteDialect>();
}

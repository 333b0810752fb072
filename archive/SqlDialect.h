// The few places where SQLite and PostgreSQL differ for the archive, in one class so that every
// query elsewhere is plain SQL both accept.
#pragma once

#include <QString>
#include <QStringList>
#include <memory>

class QSqlDatabase;
class QSqlError;
enum class ArchiveError;

class SqlDialect {
public:
    virtual ~SqlDialect() = default;

    // For a postgresql:// or postgres:// URL the PostgreSQL dialect, else SQLite.
    static std::unique_ptr<SqlDialect> forLocation(const QString& location);

    virtual bool isPostgres() const = 0;
    // The Qt driver ("QSQLITE", "QPSQL").
    virtual QString driver() const = 0;
    // Sets database name, host, user ... of a fresh connection from the location.
    virtual void configure(QSqlDatabase& db, const QString& location) const = 0;
    // Statements run on every new connection (busy timeout, foreign keys); they write nothing.
    virtual bool prepareConnection(QSqlDatabase& db) const = 0;
    // Once the database is known to be an archive: settings kept in the database itself (the
    // journal mode). Never run on a file that may be someone else's.
    virtual bool prepareArchive(QSqlDatabase& db) const = 0;

    // Column types.
    virtual QString idColumn() const = 0;  // an auto-assigned 64-bit primary key
    virtual QString blobType() const = 0;
    QString realType() const { return QStringLiteral("DOUBLE PRECISION"); }

    // The schema version stored in the database; 0 for a fresh one, -1 when it cannot be read.
    virtual int schemaVersion(QSqlDatabase& db) const = 0;
    virtual bool setSchemaVersion(QSqlDatabase& db, int version) const = 0;

    // Starts a transaction that holds the write lock from its first statement, so that writers
    // queue instead of failing half-way (SQLite: BEGIN IMMEDIATE; PostgreSQL: BEGIN and a lock on
    // the table named, or without one an advisory lock for changes of the schema).
    virtual bool beginWrite(QSqlDatabase& db, const QString& lockTable = {}) const = 0;

    // The archive's error for a driver error.
    virtual ArchiveError classify(const QSqlError& error) const = 0;
};

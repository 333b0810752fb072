// A libpq connection URI (postgresql://user:password@host:port/dbname?key=value) taken apart into
// the fields of Qt's PostgreSQL driver: host, port, user, password, database name and the further
// libpq keywords as its connect options.
#pragma once

#include <QString>
#include <QStringList>

struct PostgresUrl {
    bool valid = false;
    QString error;  // why the text is not a usable URL (when !valid)

    // A host name, an address, or (beginning with '/') the folder of the server's Unix socket;
    // empty for libpq's default socket.
    QString host;
    int port = -1;  // -1: libpq's default
    QString user, password, database;
    // "key='value'" for each further keyword, as libpq's conninfo wants it (quotes and backslashes
    // escaped); several hosts of a fail-over list travel here as host=... and port=....
    QStringList options;
};

// Accepts postgresql:// and postgres://; percent-encoding is decoded in every part, so a socket
// folder may stand in the host part as %2Frun%2Fpostgresql or as ?host=/run/postgresql.
PostgresUrl parsePostgresUrl(const QString& url);
bool isPostgresUrl(const QString& location);
// The URL as messages show it: a password in the user part or the parameters replaced by "***".
QString postgresUrlForDisplay(const QString& url);

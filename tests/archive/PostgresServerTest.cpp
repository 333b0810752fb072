// The private PostgreSQL server the archive's tests run against: Qt's driver reaches it over its
// Unix socket, each test gets a database of its own, and a killed server comes back on its data.
#include "tests/support/PgTestServer.h"

#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <gtest/gtest.h>

namespace {

// Opens a database through QPSQL the plain way (host = socket folder), apart from the archive's
// own URL handling, so that a fault there cannot hide one here.
QSqlDatabase connect(const PgTestServer& server, const QString& database, const QString& connection)
{
    QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QPSQL"), connection);
    db.setHostName(server.socketFolder());
    db.setPort(server.port());
    db.setUserName(QStringLiteral("pressdiag"));
    db.setDatabaseName(database);
    db.open();
    return db;
}

int scalar(QSqlDatabase& db, const QString& sql)
{
    QSqlQuery q(db);
    return q.exec(sql) && q.next() ? q.value(0).toInt() : -1;
}

}  // namespace

TEST(PostgresServer, QtDriverConnectsOverTheSocketToADatabaseOfItsOwn)
{
    ASSERT_TRUE(QSqlDatabase::isDriverAvailable(QStringLiteral("QPSQL")))
        << "Qt's PostgreSQL driver is missing (package libqt6sql6-psql)";
    PD_REQUIRE_POSTGRES();
    PgTestDatabase a, b;
    ASSERT_FALSE(a.url().isEmpty()) << a.reason().toStdString();
    ASSERT_FALSE(b.url().isEmpty()) << b.reason().toStdString();
    EXPECT_NE(a.url(), b.url());
    {
        QSqlDatabase db = connect(PgTestServer::shared(), a.name(), QStringLiteral("server-a"));
        ASSERT_TRUE(db.isOpen()) << db.lastError().text().toStdString();
        EXPECT_GE(scalar(db, QStringLiteral("SELECT current_setting('server_version_num')::int")), 150000);
        // No TCP: the connection is the socket's (inet_client_addr is null for a Unix socket).
        EXPECT_EQ(scalar(db, QStringLiteral("SELECT (inet_client_addr() IS NULL)::int")), 1);
        QSqlQuery q(db);
        ASSERT_TRUE(q.exec(QStringLiteral("CREATE TABLE mine(x INTEGER)")));
    }
    QSqlDatabase::removeDatabase(QStringLiteral("server-a"));
    {
        QSqlDatabase db = connect(PgTestServer::shared(), b.name(), QStringLiteral("server-b"));
        ASSERT_TRUE(db.isOpen());
        EXPECT_EQ(scalar(db, QStringLiteral("SELECT count(*) FROM pg_tables WHERE tablename = 'mine'")), 0);
    }
    QSqlDatabase::removeDatabase(QStringLiteral("server-b"));
}

TEST(PostgresServer, KilledPrivateServerRestartsOnItsData)
{
    auto server = PgTestServer::startPrivate();
    if (!server->available())
        GTEST_SKIP() << "PostgreSQL not available: " << server->unavailableReason().toStdString();
    QString name;
    ASSERT_FALSE(server->createDatabase(nullptr, &name).isEmpty());
    {
        QSqlDatabase db = connect(*server, name, QStringLiteral("private"));
        ASSERT_TRUE(db.isOpen());
        QSqlQuery q(db);
        ASSERT_TRUE(q.exec(QStringLiteral("CREATE TABLE kept(x INTEGER)")));
        ASSERT_TRUE(q.exec(QStringLiteral("INSERT INTO kept VALUES (7)")));
        ASSERT_TRUE(server->kill());
        EXPECT_FALSE(q.exec(QStringLiteral("SELECT x FROM kept")));
        ASSERT_TRUE(server->restart());
        db.close();
        ASSERT_TRUE(db.open()) << db.lastError().text().toStdString();
        EXPECT_EQ(scalar(db, QStringLiteral("SELECT x FROM kept")), 7);
    }
    QSqlDatabase::removeDatabase(QStringLiteral("private"));
}

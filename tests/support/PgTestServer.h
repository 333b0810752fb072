// A private PostgreSQL server for tests (tests/support/pg-cluster.sh): the cluster the CTest
// fixture started for the whole run, or one started for this process, or one of a test's own that
// it may kill and restart. Tests that need it skip, saying why, where PostgreSQL cannot start.
#pragma once

#include <QString>
#include <memory>

class PgTestServer {
public:
    // The run's shared cluster: the one in the folder PRESSDIAG_TEST_PG names (the CTest fixture
    // `pg` starts it before and stops it after the tests), else one started on first use for this
    // test program and stopped when it ends.
    static PgTestServer& shared();
    // A cluster of the caller's own in a fresh folder, stopped and removed by the destructor.
    static std::unique_ptr<PgTestServer> startPrivate();

    ~PgTestServer();
    PgTestServer(const PgTestServer&) = delete;
    PgTestServer& operator=(const PgTestServer&) = delete;

    bool available() const { return reason_.isEmpty(); }
    // Why PostgreSQL could not be started (empty when it runs).
    const QString& unavailableReason() const { return reason_; }
    const QString& socketFolder() const { return root_; }
    int port() const { return port_; }

    // A fresh, empty database with a name no other test uses; its libpq URL over the socket,
    // postgresql://pressdiag@/NAME?host=FOLDER&port=PORT. Empty (and *reason) on failure.
    QString createDatabase(QString* reason = nullptr, QString* name = nullptr);
    // Drops a database createDatabase made, ending connections still open on it.
    void dropDatabase(const QString& name);

    // Immediate shutdown (SIGQUIT to the postmaster), as a crashed or unplugged server;
    // restart() starts it on the same data.
    bool kill();
    bool restart();

private:
    PgTestServer(QString root, bool owned);
    bool runScript(const QString& command, QString* output = nullptr) const;
    bool execAdmin(const QString& sql, QString* error) const;

    QString root_;
    int port_ = 0;
    bool owned_ = false;
    QString reason_;
};

// A database of the shared cluster for one test, dropped at the end of the scope.
class PgTestDatabase {
public:
    PgTestDatabase();
    ~PgTestDatabase();
    PgTestDatabase(const PgTestDatabase&) = delete;
    PgTestDatabase& operator=(const PgTestDatabase&) = delete;
    // Empty when the server is not available or the database could not be made; reason() says why.
    const QString& url() const { return url_; }
    const QString& name() const { return name_; }
    const QString& reason() const { return reason_; }

private:
    QString url_, name_, reason_;
};

// Skips the current test, with the reason, where the shared PostgreSQL cluster is not running.
#define PD_REQUIRE_POSTGRES()                                                                    \
    do {                                                                                         \
        if (!PgTestServer::shared().available())                                                 \
            GTEST_SKIP() << "PostgreSQL not available: "                                         \
                         << PgTestServer::shared().unavailableReason().toStdString();            \
    } while (0)

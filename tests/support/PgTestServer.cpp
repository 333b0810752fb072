// Starts, shares and stops the private PostgreSQL clusters of the tests through pg-cluster.sh, and
// makes a database per test through Qt's PostgreSQL driver over the cluster's socket.
#include "tests/support/PgTestServer.h"

#include <QAtomicInt>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QRandomGenerator>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QThread>
#include <QUrl>

#include <csignal>
#include <sys/types.h>

#ifndef PRESSDIAG_PG_CLUSTER_SCRIPT
#error "PRESSDIAG_PG_CLUSTER_SCRIPT must name tests/support/pg-cluster.sh"
#endif

namespace {

// Only names the socket file: the clusters listen on no TCP port.
constexpr int kPort = 54329;
// initdb and a start on a busy machine; the script itself waits at most a minute for the server.
constexpr int kScriptTimeoutMs = 180000;

// Socket paths are limited to about 100 bytes, so the folders go to /tmp rather than a deep TMPDIR.
QString clusterBase()
{
    const QFileInfo tmp(QStringLiteral("/tmp"));
    return tmp.isDir() && tmp.isWritable() ? tmp.absoluteFilePath() : QDir::tempPath();
}

QString uniqueSuffix()
{
    static QAtomicInt counter;
    return QStringLiteral("%1_%2_%3")
        .arg(QCoreApplication::applicationPid())
        .arg(counter.fetchAndAddRelaxed(1))
        .arg(QRandomGenerator::global()->bounded(1u << 30), 0, 36);
}

}  // namespace

PgTestServer::PgTestServer(QString root, bool owned) : root_(std::move(root)), port_(kPort), owned_(owned) {}

PgTestServer& PgTestServer::shared()
{
    static std::unique_ptr<PgTestServer> server = [] {
        const QString fixtureRoot = qEnvironmentVariable("PRESSDIAG_TEST_PG");
        if (!fixtureRoot.isEmpty()) {
            std::unique_ptr<PgTestServer> s(new PgTestServer(fixtureRoot, false));
            QFile why(fixtureRoot + QStringLiteral("/unavailable"));
            if (why.open(QIODevice::ReadOnly))
                s->reason_ = QString::fromUtf8(why.readAll()).trimmed();
            else if (!QFileInfo::exists(fixtureRoot + QStringLiteral("/.s.PGSQL.%1").arg(kPort)))
                s->reason_ = QStringLiteral("no cluster running in %1 (is the CTest fixture pg.ClusterStart run?)")
                                 .arg(fixtureRoot);
            return s;
        }
        std::unique_ptr<PgTestServer> s(
            new PgTestServer(clusterBase() + QStringLiteral("/pdpg-p%1").arg(QCoreApplication::applicationPid()), true));
        s->runScript(QStringLiteral("start"));
        return s;
    }();
    return *server;
}

std::unique_ptr<PgTestServer> PgTestServer::startPrivate()
{
    std::unique_ptr<PgTestServer> s(
        new PgTestServer(clusterBase() + QStringLiteral("/pdpg-k") + uniqueSuffix(), true));
    s->runScript(QStringLiteral("start"));
    return s;
}

PgTestServer::~PgTestServer()
{
    if (owned_)
        runScript(QStringLiteral("stop"));
}

bool PgTestServer::runScript(const QString& command, QString* output) const
{
    QProcess p;
    p.setProcessChannelMode(QProcess::MergedChannels);
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("PRESSDIAG_PG_PORT"), QString::number(port_));
    p.setProcessEnvironment(env);
    p.start(QStringLiteral("bash"), {QStringLiteral(PRESSDIAG_PG_CLUSTER_SCRIPT), command, root_,
                                     QString::number(QCoreApplication::applicationPid())});
    const bool finished = p.waitForStarted(kScriptTimeoutMs) && p.waitForFinished(kScriptTimeoutMs);
    if (!finished)
        p.kill(), p.waitForFinished(5000);
    const QString out = QString::fromLocal8Bit(p.readAll()).trimmed();
    if (output)
        *output = out;
    const bool ok = finished && p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0;
    if (command == QLatin1String("start")) {
        auto* self = const_cast<PgTestServer*>(this);
        QFile why(root_ + QStringLiteral("/unavailable"));
        if (!finished)
            self->reason_ = QStringLiteral("pg-cluster.sh did not finish: ") + out;
        else if (why.open(QIODevice::ReadOnly))
            self->reason_ = QString::fromUtf8(why.readAll()).trimmed();
        else if (!ok)
            self->reason_ = QStringLiteral("pg-cluster.sh failed: ") + out;
        else
            self->reason_.clear();
    }
    return ok;
}

bool PgTestServer::execAdmin(const QString& sql, QString* error) const
{
    const QString name = QStringLiteral("pd-pgtest-admin-") + uniqueSuffix();
    bool ok = false;
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QPSQL"), name);
        db.setHostName(root_);
        db.setPort(port_);
        db.setUserName(QStringLiteral("pressdiag"));
        db.setDatabaseName(QStringLiteral("postgres"));
        if (!db.open()) {
            if (error)
                *error = QStringLiteral("cannot connect to the test cluster: ") + db.lastError().text();
        } else {
            QSqlQuery q(db);
            ok = q.exec(sql);
            if (!ok && error)
                *error = q.lastError().text();
        }
        db.close();
    }
    QSqlDatabase::removeDatabase(name);
    return ok;
}

QString PgTestServer::createDatabase(QString* reason, QString* name)
{
    if (!available()) {
        if (reason)
            *reason = reason_;
        return {};
    }
    const QString dbName = QStringLiteral("t_") + uniqueSuffix();
    if (!execAdmin(QStringLiteral("CREATE DATABASE %1 TEMPLATE template0").arg(dbName), reason))
        return {};
    if (name)
        *name = dbName;
    // Concatenated, not arg()ed: the encoded folder's %2F would be taken for a placeholder.
    return QStringLiteral("postgresql://pressdiag@/") + dbName + QStringLiteral("?host=") +
           QString::fromLatin1(QUrl::toPercentEncoding(root_)) + QStringLiteral("&port=") + QString::number(port_);
}

void PgTestServer::dropDatabase(const QString& dbName)
{
    if (available() && !dbName.isEmpty())
        execAdmin(QStringLiteral("DROP DATABASE IF EXISTS %1 WITH (FORCE)").arg(dbName), nullptr);
}

bool PgTestServer::kill()
{
    // SIGQUIT to the postmaster is the immediate shutdown itself, at once: a script would take
    // long enough for a short operation to finish before the server goes.
    QFile pidFile(root_ + QStringLiteral("/data/postmaster.pid"));
    if (!pidFile.open(QIODevice::ReadOnly))
        return false;
    const pid_t pid = static_cast<pid_t>(pidFile.readLine().trimmed().toLongLong());
    if (pid <= 0 || ::kill(pid, SIGQUIT) != 0)
        return false;
    // Gone when it has removed its pid file (the process itself may stay a zombie where nothing
    // reaps it, as in a container); bounded, and sleeping between looks.
    for (int i = 0; i < 500; ++i) {
        if (!QFileInfo::exists(pidFile.fileName()))
            return true;
        QThread::msleep(20);
    }
    return runScript(QStringLiteral("kill"));
}

bool PgTestServer::restart()
{
    return runScript(QStringLiteral("restart"));
}

PgTestDatabase::PgTestDatabase()
{
    url_ = PgTestServer::shared().createDatabase(&reason_, &name_);
}

PgTestDatabase::~PgTestDatabase()
{
    if (!url_.isEmpty())
        PgTestServer::shared().dropDatabase(name_);
}

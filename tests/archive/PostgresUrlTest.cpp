// libpq URIs as a settings file or --archive-db gives them, taken apart into Qt's connection
// fields; what libpq would refuse is refused here with a reason, before any connection is tried.
#include "archive/ArchiveStore.h"
#include "archive/PostgresUrl.h"

#include <gtest/gtest.h>

namespace {

struct UrlCase {
    const char* url;
    const char* host;
    int port;
    const char* user;
    const char* password;
    const char* database;
    const char* options;  // joined by ' | '
};

const UrlCase kValid[] = {
    {"postgresql://archiv@db.werkstatt:5433/pressdiag", "db.werkstatt", 5433, "archiv", "", "pressdiag", ""},
    {"postgres://db/pressdiag", "db", -1, "", "", "pressdiag", ""},
    {"postgresql://archiv@/pressdiag?host=/run/postgresql", "/run/postgresql", -1, "archiv", "", "pressdiag", ""},
    {"postgresql://%2Fvar%2Frun%2Fpostgresql/pd", "/var/run/postgresql", -1, "", "", "pd", ""},
    {"postgresql:///pd?host=%2Ftmp%2Fa%20b&port=54329", "/tmp/a b", 54329, "", "", "pd", ""},
    {"postgresql://u:p%40ss%3Aw@[::1]:5432/d", "::1", 5432, "u", "p@ss:w", "d", ""},
    {"postgresql://", "", -1, "", "", "", ""},
    {"postgresql://h/d?sslmode=require&application_name=pressdiag", "h", -1, "", "", "d",
     "sslmode='require' | application_name='pressdiag'"},
    {"postgresql://h/d?options=-c%20search_path%3Dx&connect_timeout=5", "h", -1, "", "", "d",
     "options='-c search_path=x' | connect_timeout='5'"},
    {"postgresql://h/d?application_name=it's%5C", "h", -1, "", "", "d", "application_name='it\\'s\\\\'"},
    {"postgresql://a:1,b:2/d", "", -1, "", "", "d", "host='a,b' | port='1,2'"},
    {"postgresql://h/d?ssl=true&user=other&dbname=db2", "h", -1, "other", "", "db2", "sslmode='require'"},
};

class PostgresUrlValid : public ::testing::TestWithParam<UrlCase> {};

TEST_P(PostgresUrlValid, GivesQtsConnectionFields)
{
    const UrlCase& c = GetParam();
    const PostgresUrl u = parsePostgresUrl(QString::fromUtf8(c.url));
    ASSERT_TRUE(u.valid) << u.error.toStdString();
    EXPECT_EQ(u.host, QString::fromUtf8(c.host));
    EXPECT_EQ(u.port, c.port);
    EXPECT_EQ(u.user, QString::fromUtf8(c.user));
    EXPECT_EQ(u.password, QString::fromUtf8(c.password));
    EXPECT_EQ(u.database, QString::fromUtf8(c.database));
    EXPECT_EQ(u.options.join(QStringLiteral(" | ")), QString::fromUtf8(c.options));
}

INSTANTIATE_TEST_SUITE_P(, PostgresUrlValid, ::testing::ValuesIn(kValid));

TEST(PostgresUrl, RefusesWhatLibpqWouldNotTakeOrQtWouldGarble)
{
    const char* const bad[] = {
        "/home/x/pressdiag-archive.sqlite",       // not a URL: the SQLite backend's
        "postgresql://h:99999/d",                // port out of range
        "postgresql://h:port/d",                 // port not a number
        "postgresql://h/d?connect_timeout",      // parameter without value
        "postgresql://h/d?x%20dbname=evil",      // a keyword that would inject into conninfo
        "postgresql://h/d?password=a;b",         // Qt's driver turns ';' into a space
        "postgresql://h/d?options=-c%20x%3b2",   // the same, percent-encoded
        "postgresql://h/d%zz",                   // malformed percent-encoding
        "postgresql://h/d%00x",                  // a zero byte would cut the value short
        "postgresql://[::1/d",                   // unterminated IPv6 address
    };
    for (const char* url : bad) {
        const PostgresUrl u = parsePostgresUrl(QString::fromUtf8(url));
        EXPECT_FALSE(u.valid) << url;
        EXPECT_FALSE(u.error.isEmpty()) << url;
    }
}

TEST(PostgresUrl, MessagesNeverShowThePassword)
{
    const struct {
        const char* url;
        const char* shown;
    } cases[] = {
        {"postgresql://archiv:geheim@db:5432/pd", "postgresql://archiv:***@db:5432/pd"},
        {"postgresql://db/pd?user=a&password=geheim&sslmode=require", "postgresql://db/pd?user=a&password=***&sslmode=require"},
        {"postgresql://archiv@/pd?host=/run/postgresql", "postgresql://archiv@/pd?host=/run/postgresql"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(postgresUrlForDisplay(QString::fromUtf8(c.url)), QString::fromUtf8(c.shown));
    EXPECT_FALSE(archiveErrorText(ArchiveError::CannotOpen, QStringLiteral("postgresql://a:geheim@db/pd"), 1)
                     .contains(QStringLiteral("geheim")));
}

}  // namespace

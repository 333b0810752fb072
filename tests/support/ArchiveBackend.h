// The archive's tests run against both backends: a fixture whose parameter is the backend and
// whose location() is a fresh, empty archive of it (a file in a temporary folder, or a database
// of its own on the private PostgreSQL server; those tests skip, saying why, without a server).
#pragma once

#include "archive/ArchiveStore.h"
#include "tests/support/PgTestServer.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <memory>
#include <string>

enum class ArchiveBackend { Sqlite, Postgres };

inline std::string archiveBackendName(const ::testing::TestParamInfo<ArchiveBackend>& info)
{
    return info.param == ArchiveBackend::Sqlite ? "Sqlite" : "Postgres";
}

class ArchiveBackendTest : public ::testing::TestWithParam<ArchiveBackend> {
protected:
    void SetUp() override
    {
        if (GetParam() == ArchiveBackend::Postgres) {
            PD_REQUIRE_POSTGRES();
            pg_ = std::make_unique<PgTestDatabase>();
            ASSERT_FALSE(pg_->url().isEmpty()) << pg_->reason().toStdString();
            location_ = pg_->url();
        } else {
            ASSERT_TRUE(dir_.isValid());
            location_ = dir_.filePath(QString::fromLatin1(ArchiveFileName));
        }
    }

    // A further empty archive of the same backend (a copy's target).
    QString secondLocation()
    {
        if (GetParam() == ArchiveBackend::Sqlite)
            return dir_.filePath(QStringLiteral("second.sqlite"));
        if (!pg2_)
            pg2_ = std::make_unique<PgTestDatabase>();
        return pg2_->url();
    }

    std::unique_ptr<ArchiveStore> openStore(const QString& location = {})
    {
        ArchiveError error = ArchiveError::None;
        QString detail;
        auto store = ArchiveStore::open(location.isEmpty() ? location_ : location, &error, &detail);
        EXPECT_TRUE(store) << "open failed: " << detail.toStdString();
        return store;
    }

    bool isPostgres() const { return GetParam() == ArchiveBackend::Postgres; }

    QTemporaryDir dir_;
    QString location_;

private:
    std::unique_ptr<PgTestDatabase> pg_, pg2_;
};

#define PD_ON_BOTH_ARCHIVE_BACKENDS(Suite)                                                       \
    INSTANTIATE_TEST_SUITE_P(, Suite, ::testing::Values(ArchiveBackend::Sqlite, ArchiveBackend::Postgres), \
                             archiveBackendName)

// The archive's cycles as CSV for scripts and spreadsheets: RFC 4180, UTF-8, one row per cycle
// under fixed English column names; optionally one CSV of samples per cycle.
#pragma once

#include "archive/ArchiveStore.h"

#include <QDate>
#include <QString>
#include <cstdint>
#include <optional>

struct CsvOptions {
    // nullopt: "." decimals, "," between fields, English error and warning texts (for scripts).
    // A language: its decimal separator (";" between fields where that is ","), its texts.
    std::optional<std::uint32_t> locale;
    QString samplesDir;  // non-empty: also one "<day>_<name>.csv" of samples per cycle there
};

// The header row's column names, fixed for scripts.
extern const char* const CsvColumns;

struct CsvResult {
    bool ok = false;
    int rows = 0;
    QString error;  // what failed, for the user
};

// Writes every archived cycle of the tool within [from, to] (open sides when invalid) to out
// through the checked writer: the file is replaced only when complete.
CsvResult exportCsv(ArchiveStore& store, const QString& serial, const QDate& from, const QDate& to, const QString& out,
                    const CsvOptions& options);

// One field quoted as RFC 4180 asks when it holds the separator, a quote or a line break.
QString csvField(const QString& value, QChar separator);

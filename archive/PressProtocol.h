// The press protocol a customer files: a numbered report of one tool's cycles over a time range
// (or a chosen set), with the tool, a table of the cycles with their verdicts and small curves,
// the counts, and signature fields. Widget-free: the command line and the archive page's dialog
// call the same functions.
#pragma once

#include "archive/ArchiveStore.h"
#include "archive/Verdict.h"
#include "report/Report.h"

#include <QDate>
#include <QDateTime>
#include <QImage>
#include <QString>
#include <QStringList>
#include <memory>
#include <optional>
#include <vector>

struct ProtocolRequest {
    QString serial;
    QDate from, to;                   // day folders, both included
    std::optional<QStringList> names;  // only these cycles (six-digit names) of the range
    QString customer, site, technician;
    std::uint32_t languageIndex = 0;
};

struct ProtocolRow {
    ArchivedCycle cycle;
    Verdict verdict = Verdict::Unknown;
    QImage curve;  // the cycle drawn small, as the multi-cycle report draws it
};

struct ProtocolCounts {
    int total = 0, ok = 0, check = 0, notOk = 0, unknown = 0;
};

struct ProtocolContent {
    ArchiveProtocol protocol;           // number 0 until numbered
    std::optional<ArchiveTool> tool;
    std::optional<ArchiveSnapshot> snapshot;  // the newest reading of the tool
    std::optional<QDateTime> lastService;
    std::vector<ProtocolRow> rows;
    ProtocolCounts counts;
    std::uint32_t languageIndex = 0;
};

enum class ProtocolError { None, UsageError, NoCycles, ArchiveFailed };

// Reads what the protocol shows from the archive; the verdicts are judged again from each
// cycle's bytes, so that a protocol never shows a verdict its own curve contradicts.
std::optional<ProtocolContent> gatherProtocol(const ArchiveStore& store, const ProtocolRequest& request,
                                              ProtocolError* error = nullptr);
// Gives the protocol the next consecutive number of the archive and stores it (with its date,
// customer, site, technician and cycles). False when the archive refused.
bool numberProtocol(ArchiveStore& store, ProtocolContent& content, const QDateTime& now);

// The report over the template frxPressProtocol, one data record per cycle. The content must
// outlive the report.
std::unique_ptr<report::Report> makeProtocolReport(const ProtocolContent& content);

// The value the template asks for, in the content's language ("" for a name it does not know).
QString protocolValue(const ProtocolContent& content, int record, const QString& name);

// The file name a protocol is offered under: "Pressprotokoll_0012_0815-4711.pdf" in German.
QString protocolFileName(const ProtocolContent& content);

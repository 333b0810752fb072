// Loading the engine's interface strings.
#include "report/ReportStrings.h"

#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>

void initReportResources();

namespace report {

namespace {
// Largest string set accepted, in bytes; reading one byte more than this at 107 is how an
// oversized stream is told apart from one of exactly this size.
constexpr qint64 MaxStringSetBytes = 64 * 1024;
constexpr qsizetype MaxStringLength = 256;

// One set for the whole process, built on first use with the English defaults; engineStrings hands
// out a reference to it, so a later setEngineStrings changes what earlier holders of that
// reference read.
ReportStrings& current()
{
    static ReportStrings strings;
    return strings;
}
}  // namespace

std::optional<ReportStrings> ReportStrings::load(QIODevice& stream)
{
    // At most 65537 bytes are read: if all of them come back, the stream was longer than the limit
    // and the set is refused rather than parsed cut short.
    const QByteArray bytes = stream.read(MaxStringSetBytes + 1);
    if (bytes.size() > MaxStringSetBytes)
        return std::nullopt;
    const QJsonDocument doc = QJsonDocument::fromJson(bytes);
    if (!doc.isObject())
        return std::nullopt;
    const QJsonObject o = doc.object();
    ReportStrings s;
    // s starts with the English defaults, and each key names the member it fills, so a key missing
    // from the JSON leaves its member untouched.
    const std::pair<const char*, QString*> fields[] = {
        {"language", &s.language}, {"preview", &s.preview},       {"print", &s.print},
        {"exportPdf", &s.exportPdf}, {"exportJpeg", &s.exportJpeg}, {"first", &s.first},
        {"prior", &s.prior},       {"next", &s.next},             {"last", &s.last},
        {"pageOf", &s.pageOf},     {"outlinePage", &s.outlinePage}, {"close", &s.close},
        {"preparing", &s.preparing}, {"exporting", &s.exporting}, {"cancel", &s.cancel},
        {"pdfFilter", &s.pdfFilter}, {"jpegFilter", &s.jpegFilter}, {"pdfTitle", &s.pdfTitle},
        {"jpegTitle", &s.jpegTitle}, {"printFailed", &s.printFailed}, {"writeFailed", &s.writeFailed},
    };
    for (const auto& [key, field] : fields) {
        const QJsonValue v = o.value(QLatin1String(key));
        if (v.isUndefined())
            continue;
        // A present key that is not a string, or longer than 256 UTF-16 units, rejects the whole
        // set, not just that key.
        if (!v.isString() || v.toString().size() > MaxStringLength)
            return std::nullopt;
        *field = v.toString();
    }
    return s;
}

ReportStrings ReportStrings::builtIn(int resourceNumber)
{
    initReportResources();
    // Numbers outside 1020–1025 fall back to 1020, so builtIn(7) loads the same set as
    // builtIn(1020).
    if (resourceNumber < 1020 || resourceNumber > 1025)
        resourceNumber = 1020;
    QFile f(QStringLiteral(":/report/strings/%1.json").arg(resourceNumber));
    if (f.open(QIODevice::ReadOnly))
        if (std::optional<ReportStrings> s = load(f))
            return *s;
    // Reached when the resource cannot be opened or fails load; the result then carries the
    // default-constructed English texts.
    return ReportStrings{};
}

const ReportStrings& engineStrings()
{
    return current();
}

void setEngineStrings(const ReportStrings& strings)
{
    current() = strings;
}

}  // namespace report

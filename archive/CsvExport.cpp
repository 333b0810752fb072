// CSV export of archived cycles.
#include "archive/CsvExport.h"

#include "curves/CycleFile.h"
#include "platform/CheckedFileWriter.h"
#include "texts/Texte.h"

#include <QDir>

// Fifteen names whose order must match the row built in exportCsv.
const char* const CsvColumns = "serial,day,name,date,time,counter,motor_time_ms,switch_off_value,peak,voltage_v,"
                               "temperature_c,revolution_ms,errors,warnings,verdict";

namespace {

struct FlagText {
    int mask;
    int textId;
};
// A mask and the text that names it. The error table names all eight bits of a byte.
constexpr FlagText ErrorBits[] = {
    {0x01, TextId::ErrorRunningTime},    {0x02, TextId::ErrorRedWorkArea},      {0x04, TextId::ErrorUndervoltage},
    {0x08, TextId::ErrorTempSensorInit}, {0x10, TextId::ErrorHallSensor},       {0x20, TextId::ErrorOvercurrent},
    {0x40, TextId::ErrorUndertemperature}, {0x80, TextId::ErrorOvertemperature},
};
// Only 0x01, 0x02 and 0x10 are named; any other warning bit falls to the hex remainder in
// bitTexts.
constexpr FlagText WarningBits[] = {
    {0x01, TextId::WarningYellowWorkArea}, {0x02, TextId::WarningService}, {0x10, TextId::WarningLowBattery},
};

// Every bit's text, in bit order, "; " between them; an unnamed bit as its hex value.
template <std::size_t N>
QString bitTexts(const FlagText (&table)[N], int bits, std::uint32_t language)
{
    // With no bits set, the result is an empty string.
    QStringList parts;
    int named = 0;
    for (const FlagText& row : table)
        if (bits & row.mask) {
            parts << LangText(language, row.textId);
            named |= row.mask;
        }
    // Bits with no row are shown together as one hex value of at least two digits. For example,
    // warning bits 0x05 give the yellow work area text, then "; 0x04".
    if (const int rest = bits & ~named)
        parts << QStringLiteral("0x%1").arg(rest, 2, 16, QLatin1Char('0'));
    return parts.join(QStringLiteral("; "));
}

// The defaults are the script form, which is also what a missing locale gives.
struct Format {
    QChar separator = QLatin1Char(',');
    QChar decimal = QLatin1Char('.');
    std::uint32_t language = LangEnglish;
};

Format formatFor(const CsvOptions& o)
{
    Format f;
    if (o.locale) {
        // An index beyond the language count falls back to English, and English keeps "." and ",".
        f.language = *o.locale < LanguageCount ? *o.locale : LangEnglish;
        if (f.language != LangEnglish) {
            f.decimal = QLatin1Char(',');
            f.separator = QLatin1Char(';');
        }
    }
    return f;
}

QString number(double v, int decimals, const Format& f)
{
    // Fixed decimals, then the decimal mark swapped. For example, 12.34 with one decimal becomes
    // "12.3", or "12,3" in a comma format.
    QString s = QString::number(v, 'f', decimals);
    if (f.decimal != QLatin1Char('.'))
        s.replace(QLatin1Char('.'), f.decimal);
    return s;
}

bool writeSamples(const QString& path, const QByteArray& data, const Format& f, QString& error)
{
    const auto span = std::span<const std::uint8_t>(reinterpret_cast<const std::uint8_t*>(data.constData()),
                                                    static_cast<std::size_t>(data.size()));
    const auto header = CycleFile::decode(span);
    // Returning true lets the export carry on without this cycle's sample file.
    if (!header)
        return true;  // the store keeps only valid files; nothing to write for another
    QByteArray out = QStringLiteral("sample%1time_ms%1value\r\n").arg(f.separator).toUtf8();
    const int interval = header->SampleIntervalMs;
    // Each byte after the header is one sample; k counts from 0. With a 2 ms interval, the third
    // sample (k = 2) is written at time 4.
    for (std::size_t i = CycleHeaderSize; i < span.size(); ++i) {
        const int k = static_cast<int>(i - CycleHeaderSize);
        out += QStringLiteral("%2%1%3%1%4\r\n").arg(f.separator).arg(k).arg(k * interval).arg(span[i]).toUtf8();
    }
    // Each sample file has its own checked writer, separate from the main file's.
    CheckedFileWriter w(path);
    if (!w.open() || !w.write(out) || !w.commit()) {
        error = QStringLiteral("%1: %2").arg(QDir::toNativeSeparators(path), w.errorString());
        return false;
    }
    return true;
}

}  // namespace

QString csvField(const QString& value, QChar separator)
{
    // A field is quoted only when needed. For example, a"b becomes "a""b", and a plain word is
    // left as it is.
    if (!value.contains(separator) && !value.contains(QLatin1Char('"')) && !value.contains(QLatin1Char('\n')) &&
        !value.contains(QLatin1Char('\r')))
        return value;
    QString quoted = value;
    quoted.replace(QLatin1String("\""), QLatin1String("\"\""));
    return QLatin1Char('"') + quoted + QLatin1Char('"');
}

CsvResult exportCsv(ArchiveStore& store, const QString& serial, const QDate& from, const QDate& to, const QString& out,
                    const CsvOptions& options)
{
    CsvResult r;
    const Format f = formatFor(options);
    CheckedFileWriter writer(out);
    if (!writer.open()) {
        r.error = QStringLiteral("%1: %2").arg(QDir::toNativeSeparators(out), writer.errorString());
        return r;
    }
    QString columns = QString::fromLatin1(CsvColumns);
    if (f.separator != QLatin1Char(','))
        columns.replace(QLatin1Char(','), f.separator);
    // Rows gather in a buffer of about 1 MiB and go to the writer in large pieces rather than row
    // by row.
    QByteArray chunk = columns.toUtf8() + "\r\n";
    chunk.reserve(1 << 20);
    bool writeFailed = false;
    QString samplesError;
    const bool samples = !options.samplesDir.isEmpty();
    // The samples folder is made before the query so that its failure is reported before any row
    // is written.
    if (samples && !QDir().mkpath(options.samplesDir)) {
        r.error = QStringLiteral("%1: cannot create the folder").arg(QDir::toNativeSeparators(options.samplesDir));
        return r;
    }
    const bool queried = store.forEachCycle(serial, from, to, samples, [&](const ArchivedCycle& c, const QByteArray& data) {
        const QChar s = f.separator;
        QString row;
        row.reserve(160);
        // Fields follow CsvColumns. Only text fields are quoted. Counters and times are plain
        // integers in any format; the voltage gets one decimal with the format's mark, and the
        // temperature is rounded to whole degrees.
        row += csvField(c.serial, s) + s + c.day + s + csvField(c.name, s) + s +
               c.recorded.date().toString(Qt::ISODate) + s + c.recorded.time().toString(Qt::ISODate) + s +
               QString::number(c.counter) + s + QString::number(c.motorTimeMs) + s + QString::number(c.switchOffValue) +
               s + QString::number(c.peak) + s + number(c.voltage, 1, f) + s + QString::number(qRound(c.temperature)) +
               s + QString::number(c.revolutionMs) + s + csvField(bitTexts(ErrorBits, c.errorBits, f.language), s) + s +
               csvField(bitTexts(WarningBits, c.warningBits, f.language), s) + s + csvField(c.verdict, s);
        chunk += row.toUtf8();
        chunk += "\r\n";
        ++r.rows;
        // Once the buffer reaches 1 MiB it is written and emptied. A failed write returns false,
        // which ends the loop.
        if (chunk.size() >= (1 << 20)) {
            if (!writer.write(chunk)) {
                writeFailed = true;
                return false;
            }
            chunk.clear();
        }
        if (samples &&
            !writeSamples(QDir(options.samplesDir).filePath(c.day + QLatin1Char('_') + c.name + QStringLiteral(".csv")),
                          data, f, samplesError))
            return false;
        return true;
    });
    if (!queried) {
        // The store's error is shown in the export's language, with its detail on a second line.
        r.error = archiveErrorText(store.lastError(), store.location(), f.language) + QLatin1Char('\n') +
                  store.lastErrorDetail();
        return r;
    }
    if (!samplesError.isEmpty()) {
        r.error = samplesError;
        return r;
    }
    // The last partial buffer is written, then the file is committed. A write failure inside the
    // loop is reported with the writer's error text.
    if (writeFailed || !writer.write(chunk) || !writer.commit()) {
        r.error = QStringLiteral("%1: %2").arg(QDir::toNativeSeparators(out), writer.errorString());
        return r;
    }
    r.ok = true;
    return r;
}

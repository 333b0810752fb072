// The archive page's texts and pictures, formed from what the store returns.
#include "archive/ArchiveView.h"

#include "curves/CycleFile.h"
#include "curves/MeasuredData.h"
#include "status/ToolInfoBlock.h"
#include "texts/ArchiveTexts.h"
#include "texts/Texte.h"

#include <algorithm>

namespace {

// Two-digit day and month, four-digit year and a 24-hour clock; shared by the tools table and the
// service history, so their dates read alike.
const QString DateTimeFormat = QStringLiteral("dd.MM.yyyy HH:mm");

}  // namespace

Verdict storedVerdict(const ArchivedCycle& cycle)
{
    // verdictFromCsvWord gives an empty optional for a word it does not recognise, and that case
    // becomes Unknown rather than an error.
    return verdictFromCsvWord(cycle.verdict).value_or(Verdict::Unknown);
}

std::array<QString, 4> toolRow(const ArchiveTool& tool)
{
    // An invalid last-seen time gives an empty cell instead of Qt's text for an invalid date; the
    // cycle count is plain decimal.
    return {tool.serial, tool.type, tool.lastSeen.isValid() ? tool.lastSeen.toString(DateTimeFormat) : QString(),
            QString::number(tool.cycles)};
}

std::array<QString, 9> snapshotRow(const ArchiveSnapshot& s, std::uint32_t languageIndex)
{
    // Keeps only the low byte, since the error and warning texts take 8-bit flags: a stored 0x1234
    // is read as 0x34.
    const auto bits = [](int value) { return static_cast<std::uint8_t>(value & 0xFF); };
    // The service counter as the status page shows it; a value beyond the tool's 16 bits is shown
    // as it is rather than cut.
    const QString service = s.serviceCounter >= 0 && s.serviceCounter <= 0xFFFF
                                ? serviceCountText(static_cast<std::uint16_t>(s.serviceCounter), languageIndex)
                                : QString::number(s.serviceCounter);
    // The warranty start is stored as ISO text; it is parsed only so it can be shown in the
    // table's own format.
    const QDateTime warranty = QDateTime::fromString(s.warrantyStart, Qt::ISODate);
    // Cells come in the order the header lists. A warranty text that does not parse is shown as
    // stored. errorWarningText is called once with the warnings zeroed and once with the errors
    // zeroed, so each column holds only its own kind.
    return {s.taken.isValid() ? s.taken.toString(DateTimeFormat) : QString(),
            counterText(s.cycleCount),
            motorTimeText(s.operatingTime),
            service,
            warranty.isValid() ? warranty.toString(DateTimeFormat) : s.warrantyStart,
            errorWarningText(bits(s.errorBits), 0, languageIndex),
            errorWarningText(0, bits(s.warningBits), languageIndex),
            batteryText(static_cast<float>(s.voltage)),
            temperatureText(static_cast<std::int32_t>(s.temperature))};
}

QString cycleLine(const ArchivedCycle& cycle)
{
    // Without a valid recording time the line still has the name and the three spaces, with
    // nothing after them.
    const QString time = cycle.recorded.isValid() ? cycle.recorded.toString(QStringLiteral("HH:mm:ss")) : QString();
    return QStringLiteral("%1   %2").arg(cycle.name, time);
}

std::vector<QDate> markedDays(const std::vector<ArchiveDay>& days)
{
    // Days stay in the order given; a day with an invalid date or with zero cycles gets no mark.
    std::vector<QDate> marked;
    for (const ArchiveDay& d : days)
        if (d.day.isValid() && d.cycles > 0)
            marked.push_back(d.day);
    return marked;
}

DrawResult drawArchivedCycle(const QByteArray& bytes, QImage& image, ChartImage target, ChartState& state)
{
    // The archive is a file on the PC anyone could have edited: it gets the tool's own bounds.
    if (bytes.size() < static_cast<qsizetype>(CycleHeaderSize) || bytes.size() > static_cast<qsizetype>(CycleFileMaxSize))
        return {};
    // The renderer prepares the samples in place, in a buffer of the tool transfer's size.
    CycleBuffer buffer{};
    // The size check above keeps the copy within the buffer. Bytes after the file stay zero from
    // the value-initialised buffer.
    std::copy(bytes.begin(), bytes.end(), buffer.begin());
    // Passes the file's own length rather than the buffer's, so the renderer is told where the
    // file ends.
    return drawCycle(image, target, buffer, static_cast<std::size_t>(bytes.size()), state);
}

ArchivedToolFacts toolFacts(const ArchiveTool& tool, const std::optional<ArchiveSnapshot>& latest)
{
    // Without a snapshot, the warranty start and service counter stay empty.
    ArchivedToolFacts facts;
    facts.serial = tool.serial;
    facts.version = tool.swVersion;
    if (latest) {
        const QDateTime warranty = QDateTime::fromString(latest->warrantyStart, Qt::ISODate);
        // Unlike the table, this uses no leading zeros and two spaces before the time. The service
        // counter below is the raw number, not serviceCountText.
        facts.warrantyStart = warranty.isValid() ? warranty.toString(QStringLiteral("d.M.yyyy  HH:mm")) : QString();
        facts.serviceCounter = QString::number(latest->serviceCounter);
    }
    return facts;
}

ChartSnapshot archivedChartSnapshot(const CycleFile& file, const ArchivedToolFacts& tool, std::uint32_t languageIndex)
{
    // Each caption is looked up in the report's language.
    const auto caption = [languageIndex](int id) { return LangText(languageIndex, id); };
    const MeasuredData d = MeasuredData::from(file, languageIndex);
    using F = ChartSnapshot::Field;
    using L = MeasuredData;
    // Captions and values alternate in the report's order. The comment has only a caption here,
    // and the tool's rows come from the archive, not from the cycle file.
    const std::pair<F, QString> fields[] = {
        {F::Title, caption(TextId::GroupBoxArbeitskuve)},
        {F::CounterCaption, caption(TextId::CapChartIndex)},
        {F::CounterValue, d[L::Index]},
        {F::DateCaption, caption(TextId::CapChartDatum)},
        {F::DateValue, d[L::Datum]},
        {F::MotorTimeCaption, caption(TextId::CapChartBsMotor)},
        {F::MotorTimeValue, d[L::BsMotor]},
        {F::TemperatureCaption, caption(TextId::CapChartTemperatur)},
        {F::TemperatureValue, d[L::Temperatur]},
        {F::VoltageCaption, caption(TextId::CapChartAkkuspannung)},
        {F::VoltageValue, d[L::Akkuspannung]},
        {F::RevolutionCaption, caption(TextId::CapChartAbschaltdrehzahl)},
        {F::RevolutionValue, d[L::Abschaltdrehzahl]},
        {F::ErrorCaption, caption(TextId::CapChartErrorCode)},
        {F::ErrorValue, d[L::ErrorCode]},
        {F::WarningCaption, caption(TextId::CapChartWarnCode)},
        {F::WarningValue, d[L::WarnCode]},
        {F::SerialCaption, caption(TextId::CapMaschNr)},
        {F::SerialValue, tool.serial},
        {F::VersionCaption, caption(TextId::CapVarianteTxt)},
        {F::VersionValue, tool.version},
        {F::WarrantyCaption, caption(TextId::CapStartGarantie)},
        {F::WarrantyValue, tool.warrantyStart},
        {F::ServiceCaption, caption(TextId::CapServiceIn)},
        {F::ServiceValue, tool.serviceCounter},
        {F::CommentCaption, caption(TextId::CapKommentar)},
    };
    ChartSnapshot snapshot;
    // Each field is set once from the table above.
    for (const auto& [field, text] : fields)
        snapshot.set(field, text);
    return snapshot;
}

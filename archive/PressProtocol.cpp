// Gathering, numbering and laying out a press protocol. The number is taken only once the
// content is complete, so an empty range never uses up a number.
#include "archive/PressProtocol.h"

#include "archive/CurveFeatures.h"
#include "archive/Trend.h"
#include "curves/ChartRenderer.h"
#include "curves/MeasuredData.h"
#include "texts/JudgementTexts.h"

#include <QRegularExpression>
#include <algorithm>

namespace {

QImage smallCurve(const QByteArray& data)
{
    const ChartImageInfo& info = chartImageInfo(ChartImage::PrintImgReport);
    QImage image(info.formSize, QImage::Format_RGB32);
    image.fill(Qt::white);
    CycleBuffer buffer{};
    const std::size_t n = std::min<std::size_t>(static_cast<std::size_t>(data.size()), CycleFileMaxSize);
    std::copy_n(reinterpret_cast<const std::uint8_t*>(data.constData()), n, buffer.begin());
    ChartState state;
    drawCycle(image, ChartImage::PrintImgReport, buffer, n, state);
    return image;
}

QString dayText(const QString& folder)
{
    const QDate d = dayFromFolder(folder);
    return d.isValid() ? d.toString(QStringLiteral("dd.MM.yyyy")) : folder;
}

QString bandText(const ArchivedCycle& c)
{
    // 0: the tool never switched off (the press was let go before).
    const QString value = c.switchOffValue != 0 ? QString::number(c.switchOffValue) : QStringLiteral("---");
    if (c.greenFrom != 0)
        return QStringLiteral("%1 (%2–%3)").arg(value).arg(c.greenFrom).arg(c.greenTo);
    if (c.yellowFrom != 0)
        return QStringLiteral("%1 (%2–%3)").arg(value).arg(c.yellowFrom).arg(c.yellowTo);
    return value;
}

}  // namespace

std::optional<ProtocolContent> gatherProtocol(const ArchiveStore& store, const ProtocolRequest& request,
                                              ProtocolError* error)
{
    auto failWith = [&](ProtocolError e) -> std::optional<ProtocolContent> {
        if (error)
            *error = e;
        return std::nullopt;
    };
    if (request.serial.isEmpty() || !request.from.isValid() || !request.to.isValid() || request.to < request.from)
        return failWith(ProtocolError::UsageError);

    ProtocolContent c;
    c.languageIndex = request.languageIndex;
    c.protocol.serial = request.serial;
    c.protocol.fromDay = dayFolder(request.from);
    c.protocol.toDay = dayFolder(request.to);
    c.protocol.customer = request.customer;
    c.protocol.site = request.site;
    c.protocol.technician = request.technician;
    c.tool = store.tool(request.serial);
    const auto snaps = store.snapshots(request.serial);
    if (!snaps.empty())
        c.snapshot = snaps.front();
    std::vector<std::int32_t> counters;
    std::vector<QDateTime> taken;
    for (const ArchiveSnapshot& s : snaps) {
        counters.push_back(s.serviceCounter);
        taken.push_back(s.taken);
    }
    c.lastService = lastServiceFrom(counters, taken);

    const bool ok = store.forEachCycle(request.serial, request.from, request.to, true,
                                       [&](const ArchivedCycle& cycle, const QByteArray& data) {
        if (request.names && !request.names->contains(cycle.name))
            return true;
        ProtocolRow row;
        row.cycle = cycle;
        row.verdict = judgeCycle(std::span<const std::uint8_t>(
            reinterpret_cast<const std::uint8_t*>(data.constData()), static_cast<std::size_t>(data.size())));
        row.curve = smallCurve(data);
        c.rows.push_back(std::move(row));
        return true;
    });
    if (!ok)
        return failWith(ProtocolError::ArchiveFailed);
    if (c.rows.empty())
        return failWith(ProtocolError::NoCycles);
    for (const ProtocolRow& row : c.rows) {
        c.protocol.cycleIds.push_back(row.cycle.id);
        ++c.counts.total;
        switch (row.verdict) {
        case Verdict::Ok: ++c.counts.ok; break;
        case Verdict::Check: ++c.counts.check; break;
        case Verdict::NotOk: ++c.counts.notOk; break;
        case Verdict::Unknown: ++c.counts.unknown; break;
        }
    }
    if (error)
        *error = ProtocolError::None;
    return c;
}

bool numberProtocol(ArchiveStore& store, ProtocolContent& content, const QDateTime& now)
{
    content.protocol.created = now;
    return store.createProtocol(content.protocol) > 0;
}

QString protocolValue(const ProtocolContent& c, int record, const QString& name)
{
    const std::uint32_t lang = c.languageIndex;
    auto t = [lang](JudgementText id) { return judgementText(lang, id); };
    static const QString Dash = QStringLiteral("---");
    if (record >= 0 && record < static_cast<int>(c.rows.size())) {
        const ProtocolRow& row = c.rows[static_cast<std::size_t>(record)];
        if (name == QLatin1String("CycleTime"))
            return row.cycle.recorded.toString(QStringLiteral("dd.MM.yyyy  hh:mm:ss"));
        if (name == QLatin1String("CycleName"))
            return row.cycle.name;
        if (name == QLatin1String("CycleSwitchOff"))
            return bandText(row.cycle);
        if (name == QLatin1String("CycleVerdict"))
            return verdictText(row.verdict, lang);
    }
    struct Entry {
        const char* name;
        QString value;
    };
    const ArchiveTool tool = c.tool.value_or(ArchiveTool{});
    const Entry entries[] = {
        {"TitleText", t(JudgementText::ProtocolTitle)},
        {"NumberCaption", t(JudgementText::ProtocolNumber)},
        {"Number", c.protocol.number > 0 ? QString::number(c.protocol.number) : Dash},
        {"DateCaption", t(JudgementText::ProtocolDate)},
        {"Created", c.protocol.created.isValid() ? c.protocol.created.toString(QStringLiteral("dd.MM.yyyy")) : Dash},
        {"CustomerCaption", t(JudgementText::ProtocolCustomer)},
        {"Customer", c.protocol.customer},
        {"SiteCaption", t(JudgementText::ProtocolSite)},
        {"Site", c.protocol.site},
        {"TechnicianCaption", t(JudgementText::ProtocolTechnician)},
        {"Technician", c.protocol.technician},
        {"PeriodCaption", t(JudgementText::ProtocolPeriod)},
        {"Period", dayText(c.protocol.fromDay) + QStringLiteral(" – ") + dayText(c.protocol.toDay)},
        {"ToolCaption", t(JudgementText::ProtocolTool)},
        {"TypeCaption", t(JudgementText::ProtocolType)},
        {"ToolType", tool.type.isEmpty() ? Dash : tool.type},
        {"SerialCaption", t(JudgementText::ProtocolSerial)},
        {"ToolSerial", c.protocol.serial},
        {"FirmwareCaption", t(JudgementText::ProtocolFirmware)},
        {"ToolFirmware", tool.swVersion.isEmpty() ? Dash : tool.swVersion},
        {"CycleCounterCaption", t(JudgementText::ProtocolCycleCounter)},
        {"ToolCycleCounter", c.snapshot ? QString::asprintf("%06d", c.snapshot->cycleCount) : Dash},
        {"ServiceCounterCaption", t(JudgementText::ProtocolServiceCounter)},
        {"ToolServiceCounter", c.snapshot ? QString::number(c.snapshot->serviceCounter) : Dash},
        {"LastServiceCaption", t(JudgementText::ProtocolLastService)},
        {"ToolLastService", c.lastService ? c.lastService->toString(QStringLiteral("dd.MM.yyyy")) : t(JudgementText::ProtocolNone)},
        {"SummaryCaption", t(JudgementText::ProtocolSummary)},
        {"TotalCaption", t(JudgementText::ProtocolTotal)},
        {"Total", QString::number(c.counts.total)},
        {"OkText", verdictText(Verdict::Ok, lang)},
        {"Ok", QString::number(c.counts.ok)},
        {"CheckText", verdictText(Verdict::Check, lang)},
        {"Check", QString::number(c.counts.check)},
        {"NotOkText", verdictText(Verdict::NotOk, lang)},
        {"NotOk", QString::number(c.counts.notOk)},
        {"UnknownText", verdictText(Verdict::Unknown, lang)},
        {"Unknown", QString::number(c.counts.unknown)},
        {"TimeCaption", t(JudgementText::ProtocolTime)},
        {"CycleCaption", t(JudgementText::ProtocolCycle)},
        {"SwitchOffCaption", t(JudgementText::ProtocolSwitchOff)},
        {"VerdictCaption", t(JudgementText::ProtocolVerdict)},
        {"CurveCaption", t(JudgementText::ProtocolCurve)},
        {"PlaceCaption", t(JudgementText::ProtocolPlace)},
        {"SignatureTechnicianCaption", t(JudgementText::ProtocolSignatureTechnician)},
        {"SignatureCustomerCaption", t(JudgementText::ProtocolSignatureCustomer)},
        {"PageCaption", t(JudgementText::ProtocolPage)},
    };
    for (const Entry& e : entries)
        if (name == QLatin1String(e.name))
            return e.value;
    return {};
}

std::unique_ptr<report::Report> makeProtocolReport(const ProtocolContent& content)
{
    const auto tpl = report::builtInTemplate(QStringLiteral("frxPressProtocol"));
    if (!tpl)
        return nullptr;
    auto r = std::make_unique<report::Report>(*tpl);
    r->dataSet().recordCount = static_cast<int>(content.rows.size());
    report::Report* raw = r.get();
    r->setOnGetValue([&content, raw](const QString& name) { return protocolValue(content, raw->currentRecord(), name); });
    r->setOnBeforePrint([&content, raw](report::ReportObject& o) {
        const int record = raw->currentRecord();
        if (record < 0 || record >= static_cast<int>(content.rows.size()))
            return;
        const ProtocolRow& row = content.rows[static_cast<std::size_t>(record)];
        if (o.name == QLatin1String("DataCurve"))
            o.picture = row.curve;
        else if (o.name == QLatin1String("DataVerdictMark"))
            o.background = verdictColor(row.verdict);
        else if (o.name == QLatin1String("DataVerdict"))
            o.colour = verdictColor(row.verdict);
    });
    return r;
}

QString protocolFileName(const ProtocolContent& c)
{
    QString serial = c.protocol.serial;
    serial.replace(QRegularExpression(QStringLiteral("[^A-Za-z0-9_-]")), QStringLiteral("_"));
    return QStringLiteral("%1_%2_%3.pdf")
        .arg(judgementText(c.languageIndex, JudgementText::ProtocolTitle).replace(QLatin1Char(' '), QLatin1Char('_')))
        .arg(c.protocol.number, 4, 10, QLatin1Char('0'))
        .arg(serial);
}

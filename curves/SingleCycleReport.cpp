// Values and picture of the single-cycle report.
#include "curves/SingleCycleReport.h"

#include "texts/JudgementTexts.h"

#include <stdexcept>

QString frxPrintSingleGetValue(const QString& name, const ChartSnapshot& snapshot, const SingleCycleReportData& data)
{
    using F = ChartSnapshot::Field;
    // All names compare without regard to case.
    if (name.compare(QLatin1String("PageCaption"), Qt::CaseInsensitive) == 0)
        return data.pageCaption;
    if (name.compare(QLatin1String("LblKommentar"), Qt::CaseInsensitive) == 0) {
        QString joined;
        // Every comment line ends with a line break: ["a","b"] gives "a\nb\n", and no lines give
        // an empty text.
        for (const QString& line : data.commentLines)
            joined += line + QLatin1Char('\n');
        return joined;
    }
    // Built once; each template name maps to a snapshot field, and the first match answers.
    static const std::pair<const char*, F> fields[] = {
        {"Caption", F::Title},
        {"CapPresszyklus", F::CounterCaption},       {"LblPresszyklus", F::CounterValue},
        {"CapDatum", F::DateCaption},                {"LblDatum", F::DateValue},
        {"CapBetriebsstunden", F::MotorTimeCaption}, {"LblBetriebsstunden", F::MotorTimeValue},
        {"CapTemperatur", F::TemperatureCaption},    {"LblTemperatur", F::TemperatureValue},
        {"CapAkkuspannung", F::VoltageCaption},      {"LblAkkuspannung", F::VoltageValue},
        {"CapAbschDZ", F::RevolutionCaption},        {"LblAbschDZ", F::RevolutionValue},
        {"CapFehler", F::ErrorCaption},              {"LblFehler", F::ErrorValue},
        {"CapWarnung", F::WarningCaption},           {"LblWarnung", F::WarningValue},
        {"CapSn", F::SerialCaption},                 {"LblSn", F::SerialValue},
        {"CapVersion", F::VersionCaption},           {"LblVersion", F::VersionValue},
        {"CapKommentar", F::CommentCaption},
    };
    for (const auto& [key, field] : fields)
        if (name.compare(QLatin1String(key), Qt::CaseInsensitive) == 0)
            return snapshot.get(field);
    // Without a verdict, the caption and the word are empty, so the verdict row stays blank.
    if (name.compare(QLatin1String("CapBewertung"), Qt::CaseInsensitive) == 0)
        return verdictReportCaption(data.verdict, data.languageIndex);
    if (name.compare(QLatin1String("LblBewertung"), Qt::CaseInsensitive) == 0)
        return verdictReportWord(data.verdict, data.languageIndex);
    // The switch-off work value has no place in this report.
    if (name.compare(QLatin1String("CapAbschAw"), Qt::CaseInsensitive) == 0 ||
        name.compare(QLatin1String("LblAbschAw"), Qt::CaseInsensitive) == 0)
        return {};
    return QStringLiteral("!!!Nicht definiert!!!");
}

QString verdictReportCaption(const std::optional<Verdict>& verdict, std::uint32_t languageIndex)
{
    // The caption is shown only when there is a verdict to name.
    return verdict ? judgementText(languageIndex, JudgementText::CapVerdict) : QString();
}

QString verdictReportWord(const std::optional<Verdict>& verdict, std::uint32_t languageIndex)
{
    return verdict ? verdictText(*verdict, languageIndex) : QString();
}

void paintVerdictMark(report::ReportObject& object, const std::optional<Verdict>& verdict)
{
    // Without a verdict, the fill is a default QColor, which is invalid.
    object.background = verdict ? verdictColor(*verdict) : QColor();
}

void frxPrintSingleBeforePrint(report::ReportObject& object, const SingleCycleReportData& data)
{
    // Object names compare exactly, case included.
    if (object.name == QLatin1String("Picture"))
        object.picture = data.picture;
    else if (object.name == QLatin1String("ShpBewertung"))
        paintVerdictMark(object, data.verdict);
}

std::unique_ptr<report::Report> frxPrintSingle(const ChartSnapshot& snapshot, const SingleCycleReportData& data)
{
    auto t = report::builtInTemplate(QStringLiteral("frxPrintSingle"));
    // A built-in template that does not load is a program error and throws.
    if (!t)
        throw std::logic_error("the template frxPrintSingle does not load");
    auto r = std::make_unique<report::Report>(std::move(*t));
    r->dataSet().recordCount = 1;
    // The snapshot and data are captured by reference, so they must outlive the report.
    r->setOnGetValue([&snapshot, &data](const QString& name) { return frxPrintSingleGetValue(name, snapshot, data); });
    r->setOnBeforePrint([&data](report::ReportObject& o) { frxPrintSingleBeforePrint(o, data); });
    return r;
}

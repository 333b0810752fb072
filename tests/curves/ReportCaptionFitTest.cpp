// Every caption of both report templates, in every language, fits its box on one line: a caption
// that wraps shows only its upper half in the box.
#include "curves/ChartSnapshot.h"
#include "curves/SingleCycleReport.h"
#include "texts/JudgementTexts.h"
#include "report/ReportRenderer.h"
#include "texts/Texte.h"

#include <gtest/gtest.h>
#include <map>

namespace {
const QDateTime Now(QDate(2026, 3, 4), QTime(9, 5, 7));

QString title(std::uint32_t lang)
{
    return QStringLiteral("%1 (%2)").arg(LangText(lang, TextId::Title), QStringLiteral(PRESSDIAG_VERSION_TEXT));
}

// Each caption object of the page against the room its box gives it.
void expectCaptionsFit(const report::PreparedPage& page, const std::vector<QString>& captionObjects, std::uint32_t lang,
                       const char* templateName)
{
    for (const QString& name : captionObjects) {
        const auto it = std::find_if(page.objects.begin(), page.objects.end(),
                                     [&](const report::PlacedObject& p) { return p.object.name == name; });
        ASSERT_NE(it, page.objects.end()) << templateName << " " << name.toStdString();
        const report::ReportObject& o = it->object;
        EXPECT_FALSE(o.text.isEmpty()) << templateName << " " << name.toStdString();
        const QRectF room = report::textRoom(o);
        const QRectF used = report::textExtent(o);
        EXPECT_TRUE(room.contains(used) || used.isEmpty())
            << templateName << ", language " << lang << ", " << name.toStdString() << ": \"" << o.text.toStdString()
            << "\" takes " << used.width() << " x " << used.height() << " of " << room.width() << " x " << room.height();
    }
}
}  // namespace

TEST(ReportCaptions, EveryCaptionOfBothTemplatesFitsItsBoxInEveryLanguage)
{
    for (std::uint32_t lang = 0; lang < LanguageCount; ++lang) {
        // The single-cycle report: the snapshot's captions are the status page's, from the text tables.
        using F = ChartSnapshot::Field;
        ChartSnapshot s;
        const std::pair<F, int> captions[] = {
            {F::Title, TextId::GroupBoxArbeitskuve},        {F::CounterCaption, TextId::CapChartIndex},
            {F::DateCaption, TextId::CapChartDatum},        {F::MotorTimeCaption, TextId::CapChartBsMotor},
            {F::TemperatureCaption, TextId::CapChartTemperatur}, {F::VoltageCaption, TextId::CapChartAkkuspannung},
            {F::RevolutionCaption, TextId::CapChartAbschaltdrehzahl}, {F::ErrorCaption, TextId::CapChartErrorCode},
            {F::WarningCaption, TextId::CapChartWarnCode},  {F::SerialCaption, TextId::CapMaschNr},
            {F::VersionCaption, TextId::CapVarianteTxt},    {F::CommentCaption, TextId::CapKommentar},
        };
        for (const auto& [field, id] : captions)
            s.set(field, LangText(lang, id));
        // The longest verdict word of the language, beside its mark.
        Verdict longest = Verdict::Ok;
        for (Verdict v : {Verdict::Check, Verdict::NotOk, Verdict::Unknown})
            if (verdictText(v, lang).size() > verdictText(longest, lang).size())
                longest = v;
        const SingleCycleReportData data{title(lang), {}, QImage(), longest, lang};
        const report::PreparedReport single = frxPrintSingle(s, data)->prepare(Now);
        ASSERT_EQ(single.pageCount(), 1);
        expectCaptionsFit(single.pages[0],
                          {"Memo1", "Memo3", "Memo4", "Memo12", "Memo2", "Memo14", "Memo6", "Memo8", "Memo17", "Memo19",
                           "Memo21", "Memo23", "Memo25", "CapBewertung", "LblBewertung"},
                          lang, "frxPrintSingle");

        // The multi-cycle report: the chart captions of the main window, and the mark of a block
        // whose cycle could not be read, in the date's place.
        auto t = report::builtInTemplate(QStringLiteral("frxPrintReport"));
        ASSERT_TRUE(t);
        report::Report multi(*t);
        multi.dataSet().recordCount = 1;
        const std::map<QString, QString> values = {
            {QStringLiteral("Caption"), title(lang)},
            {QStringLiteral("CapBetriebsstunden"), LangText(lang, TextId::CapChartBsMotor)},
            {QStringLiteral("CapAkkuspannung"), LangText(lang, TextId::CapChartAkkuspannung)},
            {QStringLiteral("CapAbschDZ"), LangText(lang, TextId::CapChartAbschaltdrehzahl)},
            {QStringLiteral("CapAbschAW"), LangText(lang, TextId::CapChartAbschaltAw)},
            {QStringLiteral("Presszyklus"), QStringLiteral("000000")},
            {QStringLiteral("Datum"), LangText(lang, TextId::ReportCycleUnreadMark)},
            {QStringLiteral("CapBewertung"), judgementText(lang, JudgementText::CapVerdict)},
            {QStringLiteral("LblBewertung"), verdictText(longest, lang)},
        };
        multi.setOnGetValue([&](const QString& name) {
            const auto it = values.find(name);
            return it == values.end() ? QString() : it->second;
        });
        const report::PreparedReport out = multi.prepare(Now);
        ASSERT_EQ(out.pageCount(), 1);
        expectCaptionsFit(out.pages[0], {"Memo1", "Memo4", "Memo6", "Memo8", "Memo10", "DataSet1Presszyklus", "DataSet1Datum",
                                          "CapBewertung", "LblBewertung"},
                          lang, "frxPrintReport");
    }
}

// The measure catches a caption that wraps: a text twice the box's width takes two lines.
TEST(ReportCaptions, TheMeasureSeesAWrappedCaption)
{
    report::ReportObject o;
    o.geometry = QRectF(0, 0, 143.62, 18.90);
    o.fontPixels = 13;
    o.text = QStringLiteral("Betriebsstunden:");
    EXPECT_TRUE(report::textRoom(o).contains(report::textExtent(o)));
    o.text = QStringLiteral("Horas de funcionamiento del motor eléctrico:");
    EXPECT_FALSE(report::textRoom(o).contains(report::textExtent(o)));
    EXPECT_GT(report::textExtent(o).height(), report::textRoom(o).height());
}

// The report engine speaks the program's language; the multi-cycle dialog stays German in all of them.
#include "tests/support/ui/MainWindowHarness.h"

#include "report/ReportStrings.h"
#include "texts/Texte.h"
#include "tests/curves/ui/DruckControls.h"
#include "ui_Main.h"

#include <QTest>
#include <gtest/gtest.h>

namespace {

// The cases run German through Finnish and then past the last language. For Finnish, for 7 and for
// 0xFFFFFFFF the test expects the engine's English strings, so any index without an engine
// language of its own must fall back to English.
TEST(ReportLanguage, TheEngineStringsFollowApplyLanguage)
{
    MainWindowHarness h;
    THauptDialog& w = h.show();
    const std::pair<std::uint32_t, const char*> cases[] = {
        {LangGerman, "de"}, {LangEnglish, "en"}, {LangFrench, "fr"}, {LangSpanish, "es"},
        {LangItalian, "it"}, {LangSwedish, "sv"}, {LangFinnish, "en"}, {7, "en"}, {0xFFFFFFFFu, "en"},
    };
    // Each case sets the index directly and calls ApplyLanguage, so the engine is checked without
    // going through the flags or the settings file.
    for (const auto& [lang, language] : cases) {
        w.state().LanguageIndex = lang;
        w.ApplyLanguage();
        EXPECT_EQ(report::engineStrings().language, QLatin1String(language)) << lang;
    }
    // The Finnish flag as the user clicks it.
    QTest::mouseClick(h.ui().ImgFin, Qt::LeftButton);
    EXPECT_EQ(w.state().LanguageIndex, LangFinnish);
    // The flag click goes through the window's own handler. Going back to German then gives
    // Drucken, so the engine follows every switch and not only the first.
    EXPECT_EQ(report::engineStrings().print, QStringLiteral("Print"));
    QTest::mouseClick(h.ui().ImgDe, Qt::LeftButton);
    EXPECT_EQ(report::engineStrings().print, QStringLiteral("Drucken"));
}

TEST(ReportLanguage, TheMultiCycleDialogKeepsItsGermanCaptionsInEnglish)
{
    MainWindowHarness h({.reports = true});
    h.writeIni("[Settings]\r\nLanguage=1\r\n");
    THauptDialog& w = h.show();
    ASSERT_EQ(w.state().LanguageIndex, LangEnglish);
    QStringList captions;
    // The handler reads the captions of the dialog that Button2 opens and answers 0, so nothing is
    // printed.
    h.prompts.answerDialog([&captions](QDialog& d) {
        const DruckControls ui(d);
        captions << d.windowTitle() << ui.CapAwKurveDatum->text() << ui.BtnDrucken->text() << ui.BtnAbbruch->text();
        return 0;
    });
    h.ui().Button2->click();
    EXPECT_EQ(captions, (QStringList{"Ausdruck", "Datum:", "&Drucken", "&Abbruch"}));
    // The main window's title is not German, so English was applied while the dialog kept its
    // German captions.
    EXPECT_NE(w.windowTitle(), LangText(LangGerman, 0));
}

}  // namespace

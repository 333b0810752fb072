// The report preview on the offscreen platform: what it offers, page navigation, printing on the
// default printer or through the print dialog, PDF and JPEG export without an overwrite question,
// and the progress window of a long report.
#include "report/ReportStrings.h"
#include "report/ui/ReportPreview.h"
#include "tests/support/ScriptedPrompts.h"

#include <QAction>
#include <QFile>
#include <QLabel>
#include <QListWidget>
#include <QPrintPreviewWidget>
#include <QPrinter>
#include <QProcess>
#include <QRegularExpression>
#include <QSpinBox>
#include <QTemporaryDir>
#include <QToolBar>
#include "tests/support/FailingFileLayer.h"

#include <gtest/gtest.h>

using namespace report;

namespace {

// The multi-cycle template over records blocks, each numbered; 13 blocks fill a page.
std::unique_ptr<Report> blocks(int records)
{
    // The value callback answers Presszyklus with the current record as six zero-padded digits,
    // for example 7 as "000007", and echoes any other name back. EXPECT_TRUE does not stop the
    // helper if the template is missing.
    auto t = builtInTemplate(QStringLiteral("frxPrintReport"));
    EXPECT_TRUE(t);
    auto r = std::make_unique<Report>(*t);
    r->dataSet().recordCount = records;
    // A raw pointer is captured because the callback is stored inside the Report that the
    // unique_ptr owns, so it stays valid for as long as r does.
    Report* engine = r.get();
    r->setOnGetValue([engine](const QString& name) {
        if (name == QLatin1String("Presszyklus"))
            return QStringLiteral("%1").arg(engine->currentRecord(), 6, 10, QLatin1Char('0'));
        return name;
    });
    return r;
}

// Runs the external pdfinfo tool for up to 30 seconds and returns its standard output. If the tool
// is missing or fails, the output is empty.
QString pdfInfo(const QString& path)
{
    QProcess p;
    p.start(QStringLiteral("pdfinfo"), {path});
    p.waitForFinished(30000);
    return QString::fromUtf8(p.readAllStandardOutput());
}

int pdfPages(const QString& path)
{
    // Returns -1 when pdfinfo's output has no Pages line, which makes a failed run show up as a
    // wrong count instead of zero.
    const auto m = QRegularExpression(QStringLiteral("Pages:\\s+(\\d+)")).match(pdfInfo(path));
    return m.hasMatch() ? m.captured(1).toInt() : -1;
}

// A printer that writes a PDF file in place of paper.
struct PaperTray {
    QTemporaryDir dir;
    // dir is declared before path, so it is already constructed when path is built from it.
    QString path = dir.filePath(QStringLiteral("printed.pdf"));
    // Counts the calls to the printer factory, one per printer made.
    int printersMade = 0;
    PrintTarget target(bool hasDefault)
    {
        PrintTarget t;
        // The factory captures this, so the PaperTray must outlive every PrintTarget it hands out.
        t.makePrinter = [this] {
            ++printersMade;
            auto p = std::make_unique<QPrinter>(QPrinter::HighResolution);
            p->setOutputFormat(QPrinter::PdfFormat);
            p->setOutputFileName(path);
            return p;
        };
        t.hasDefaultPrinter = [hasDefault] { return hasDefault; };
        return t;
    }
};

// The preview is given references into prompts and tray. Tests therefore declare the fixture
// before the preview, so that the fixture is destroyed after it.
struct PreviewFixture {
    ScriptedPrompts prompts;
    PaperTray tray;
    std::unique_ptr<ReportPreview> open(int records, bool hasDefaultPrinter = true)
    {
        // Only the result of prepare() passes to the preview; the Report itself is destroyed when
        // open returns.
        auto r = blocks(records);
        return std::make_unique<ReportPreview>(r->prepare(), PreviewServices{prompts, tray.target(hasDefaultPrinter),
                                                                              QStringLiteral("Title")});
    }
};

QStringList actionNames(const ReportPreview& preview)
{
    QStringList names;
    // Separators and unnamed actions are skipped, so only named buttons are compared.
    for (const QAction* a : preview.findChild<QToolBar*>(QStringLiteral("ToolBar"))->actions())
        if (!a->isSeparator() && !a->objectName().isEmpty())
            names << a->objectName();
    return names;
}

void trigger(ReportPreview& preview, const char* name)
{
    // The action is looked up among all of the preview's children, not only the toolbar. A failed
    // assertion here returns from this helper only.
    QAction* a = preview.findChild<QAction*>(QLatin1String(name));
    ASSERT_TRUE(a) << name;
    a->trigger();
}

}  // namespace

TEST(ReportPreview, OffersPrintExportAndNavigationAt100PercentBesideAnOutline)
{
    PreviewFixture f;
    const auto preview = f.open(40);
    EXPECT_EQ(actionNames(*preview), (QStringList{"BtnPrint", "BtnExportPdf", "BtnExportJpeg", "BtnFirst", "BtnPrior",
                                                   "BtnNext", "BtnLast", "BtnClose"}))
        << "no full-screen button, nothing to edit or design";
    // At 13 blocks per page, 40 records need ceil(40 / 13) = 4 pages.
    EXPECT_EQ(preview->pageCount(), 4);
    EXPECT_EQ(preview->pageView()->pageCount(), 4);
    EXPECT_EQ(preview->pageView()->zoomMode(), QPrintPreviewWidget::CustomZoom);
    EXPECT_DOUBLE_EQ(preview->pageView()->zoomFactor(), 1.0);
    EXPECT_EQ(preview->outline()->width(), 180);
    ASSERT_EQ(preview->outline()->count(), 4);
    // Outline rows are zero-based, so row 3 is the fourth page.
    EXPECT_EQ(preview->outline()->item(3)->text(), engineStrings().outlinePage.arg(4));
    EXPECT_TRUE(preview->isModal());
}

TEST(ReportPreview, PageNavigationStaysWithinTheReport)
{
    PreviewFixture f;
    const auto preview = f.open(40);
    struct Step { const char* action; int page; };
    // Prior on the first page and Next on the last page leave the page unchanged.
    const Step steps[] = {
        {"BtnPrior", 1}, {"BtnNext", 2}, {"BtnNext", 3}, {"BtnLast", 4},
        {"BtnNext", 4},  {"BtnPrior", 3}, {"BtnFirst", 1},
    };
    EXPECT_EQ(preview->currentPage(), 1);
    for (const Step& s : steps) {
        trigger(*preview, s.action);
        EXPECT_EQ(preview->currentPage(), s.page) << s.action;
        EXPECT_EQ(preview->pageView()->currentPage(), s.page) << s.action;
        EXPECT_EQ(preview->outline()->currentRow(), s.page - 1) << s.action;
        EXPECT_EQ(preview->findChild<QSpinBox*>(QStringLiteral("EdPage"))->value(), s.page) << s.action;
        // The label must track every step; pageOf takes the current page first and the total
        // second.
        EXPECT_EQ(preview->findChild<QLabel*>(QStringLiteral("LblPage"))->text(),
                  engineStrings().pageOf.arg(s.page).arg(4));
    }
    // The outline and the page number go to a page as well.
    preview->outline()->setCurrentRow(2);
    // The outline row is zero-based, so row 2 shows page 3.
    EXPECT_EQ(preview->pageView()->currentPage(), 3);
    preview->findChild<QSpinBox*>(QStringLiteral("EdPage"))->setValue(2);
    // Setting the page box moves the preview and the outline together: page 2 is outline row 1.
    EXPECT_EQ(preview->currentPage(), 2);
    EXPECT_EQ(preview->outline()->currentRow(), 1);
}

TEST(ReportPreview, PrintsOnTheDefaultPrinterOrThroughThePrintDialog)
{
    struct Case {
        const char* name;
        bool hasDefault;
        std::optional<bool> dialogAnswer;  // none: no dialog expected
        bool printed;
    };
    const Case cases[] = {
        {"default printer: no dialog", true, std::nullopt, true},
        {"no default printer: the dialog chooses", false, true, true},
        {"no default printer, dialog cancelled", false, false, false},
    };
    for (const Case& c : cases) {
        PreviewFixture f;
        // 14 records fill ceil(14 / 13) = 2 pages, which sets the dialog's page range and the
        // printed page count below.
        const auto preview = f.open(14, c.hasDefault);
        // The answer is queued before the button is triggered, since the dialog is answered while
        // the print runs.
        if (c.dialogAnswer)
            f.prompts.answerPrint(*c.dialogAnswer);
        trigger(*preview, "BtnPrint");
        const auto dialogs = std::count_if(f.prompts.shown().begin(), f.prompts.shown().end(),
                                           [](const auto& s) { return s.kind == ScriptedPrompts::Kind::Print; });
        EXPECT_EQ(dialogs, c.dialogAnswer ? 1 : 0) << c.name;
        if (c.dialogAnswer) {
            const PrintDialogRequest& r = f.prompts.shown().back().print;
            EXPECT_EQ(r.minPage, 1) << c.name;
            EXPECT_EQ(r.maxPage, 2) << c.name;
        }
        EXPECT_EQ(QFile::exists(f.tray.path), c.printed) << c.name;
        if (c.printed) {
            EXPECT_EQ(pdfPages(f.tray.path), 2) << c.name;
        }
        // A cancelled dialog is not an error, so no case may show a message.
        EXPECT_TRUE(f.prompts.messages().empty()) << c.name;
    }
}

TEST(ReportPreview, ExportsReplaceFilesWithoutAskingAndSayWhenTheyCannotWrite)
{
    PreviewFixture f;
    const auto preview = f.open(14);
    QTemporaryDir dir;
    const QString pdf = dir.filePath(QStringLiteral("report.pdf"));
    const QString jpg = dir.filePath(QStringLiteral("report.jpg"));
    // Files already exist at both paths, so the exports must replace them without asking.
    for (const QString& path : {pdf, jpg}) {
        QFile old(path);
        ASSERT_TRUE(old.open(QIODevice::WriteOnly));
        old.write("an older file");
    }
    f.prompts.answerFile(pdf);
    trigger(*preview, "BtnExportPdf");
    f.prompts.answerFile(jpg);
    trigger(*preview, "BtnExportJpeg");
    // A file prompt with no answer is a cancel: nothing is written, and no message is shown.
    f.prompts.answerFile(std::nullopt);  // cancelled: nothing written
    trigger(*preview, "BtnExportPdf");

    EXPECT_EQ(pdfPages(pdf), 2);
    const QString info = pdfInfo(pdf);
    // The PDF title comes from the caption passed in PreviewServices.
    EXPECT_TRUE(info.contains(QRegularExpression(QStringLiteral("Title:\\s+Title")))) << info.toStdString();
    // A JPEG export writes one file per page: the first page under the chosen name and the second
    // under a _2 suffix. With only 2 pages, no _3 file may appear. FF D8 FF is the JPEG
    // start-of-image marker.
    for (const QString& page : {jpg, dir.filePath(QStringLiteral("report_2.jpg"))}) {
        QFile f2(page);
        ASSERT_TRUE(f2.open(QIODevice::ReadOnly)) << page.toStdString();
        EXPECT_TRUE(f2.read(3) == QByteArray("\xFF\xD8\xFF", 3)) << page.toStdString();
    }
    EXPECT_FALSE(QFile::exists(dir.filePath(QStringLiteral("report_3.jpg"))));
    EXPECT_TRUE(f.prompts.messages().empty()) << "no question before replacing a file";
    const auto& shown = f.prompts.shown();
    // shown[0] is the PDF file prompt, and shown[1] is the progress window of that export.
    ASSERT_GE(shown.size(), 2u);
    EXPECT_EQ(shown[0].file.title, engineStrings().pdfTitle);
    EXPECT_EQ(shown[0].file.filter, engineStrings().pdfFilter);
    EXPECT_EQ(shown[1].kind, ScriptedPrompts::Kind::Progress) << "the export shows its progress";

    // The second export of a run starts in the folder of the first.
    EXPECT_EQ(f.prompts.shown().back().file.initialDir, dir.path());

    // The prompt log is cleared so that the single message below belongs to the failed export
    // alone.
    f.prompts.clear();
    const QString nowhere = dir.filePath(QStringLiteral("missing/report.pdf"));
    f.prompts.answerFile(nowhere);
    trigger(*preview, "BtnExportPdf");
    ASSERT_EQ(f.prompts.messages().size(), 1u);
    // The message is the writeFailed text for the path, followed by a blank line and then the
    // system's reason.
    EXPECT_TRUE(f.prompts.messages()[0].text.startsWith(engineStrings().writeFailed.arg(nowhere) + "\n\n"));
    EXPECT_TRUE(f.prompts.messages()[0].text.contains(QLatin1String("No such file or directory")))
        << f.prompts.messages()[0].text.toStdString();
    EXPECT_FALSE(QFile::exists(nowhere));
}

// A full disk during an export: the message says why, as the command line does, and the progress
// window is closed before it opens, so that it cannot cover the message's button.
TEST(ReportPreview, AFailedExportClosesItsProgressWindowBeforeSayingWhy)
{
    for (const char* button : {"BtnExportPdf", "BtnExportJpeg"}) {
        PreviewFixture f;
        const auto preview = f.open(14);
        QTemporaryDir dir;
        // The override lasts for this iteration only, so each button sees a fresh failing layer.
        FailingFileLayer disk(1);
        const FileLayerOverride full(disk);
        f.prompts.answerFile(dir.filePath(QStringLiteral("report")));
        // It stays -1 if no message is ever shown, which fails the check at the end.
        int progressOpenAtMessage = -1;
        // The hook runs while each prompt is open, and at a message it records how many progress
        // windows are still open.
        f.prompts.whileOpen = [&](ScriptedPrompts::Kind kind) {
            if (kind == ScriptedPrompts::Kind::Message)
                progressOpenAtMessage = f.prompts.openProgressWindows();
        };
        trigger(*preview, button);
        ASSERT_EQ(f.prompts.messages().size(), 1u) << button;
        EXPECT_TRUE(f.prompts.messages()[0].text.contains(QLatin1String("No space left on device")))
            << button << f.prompts.messages()[0].text.toStdString();
        EXPECT_EQ(f.prompts.messages()[0].icon, PromptIcon::Error) << button;
        EXPECT_EQ(progressOpenAtMessage, 0) << button;
    }
}

TEST(ReportPreview, ALongReportShowsProgressAndCanBeCancelled)
{
    struct Case {
        const char* name;
        // cancelAfter is the progress step count after which the scripted window reports a cancel.
        int cancelAfter;  // -1: runs to its end
        bool previewShown;
    };
    const Case cases[] = {
        {"runs to its end", -1, true},
        {"cancelled while preparing", 5, false},
    };
    for (const Case& c : cases) {
        ScriptedPrompts prompts;
        PaperTray tray;
        if (c.cancelAfter >= 0)
            prompts.cancelProgressAfter(c.cancelAfter);
        int pages = 0;
        // The preview dialog is answered by reading its page count while it is open, then closing
        // it with result 0.
        prompts.answerDialog([&pages](QDialog& d) {
            pages = static_cast<ReportPreview&>(d).pageCount();
            return 0;
        });
        auto r = blocks(40);
        // No parent window is given; the preview is shown only when preparation ran to its end.
        const bool shown = showPreview(*r, PreviewServices{prompts, tray.target(true), QString()}, nullptr);
        EXPECT_EQ(shown, c.previewShown) << c.name;
        ASSERT_FALSE(prompts.shown().empty());
        // Progress is the first prompt in both cases, because it opens before any preview exists.
        EXPECT_EQ(prompts.shown().front().kind, ScriptedPrompts::Kind::Progress) << c.name;
        const bool dialog = prompts.shown().back().kind == ScriptedPrompts::Kind::Dialog;
        EXPECT_EQ(dialog, c.previewShown) << c.name;
        if (c.previewShown) {
            EXPECT_EQ(prompts.shown().back().caption, QStringLiteral("ReportPreview"));
            EXPECT_EQ(pages, 4);
            // Preparation goes over the 40 records twice, so the progress window counts 2 × 40 =
            // 80 steps.
            EXPECT_EQ(prompts.progressSteps(), 80) << "both passes over 40 records";
        }
    }
}

TEST(ReportPreview, CaptionsFollowTheEngineStrings)
{
    // The captions below must come from these built-in strings rather than the defaults.
    setEngineStrings(ReportStrings::builtIn(1021));
    {
        // The inner block destroys the preview before the default strings are restored. Only
        // non-fatal checks run inside it, so the restore is always reached.
        PreviewFixture f;
        const auto preview = f.open(1);
        EXPECT_EQ(preview->windowTitle(), QStringLiteral("Vorschau"));
        EXPECT_EQ(preview->findChild<QAction*>(QStringLiteral("BtnPrint"))->text(), QStringLiteral("Drucken"));
        EXPECT_EQ(preview->findChild<QLabel*>(QStringLiteral("LblPage"))->text(), QStringLiteral("Seite 1 von 1"));
    }
    // The default strings are put back so that later tests see them.
    setEngineStrings(ReportStrings{});
}

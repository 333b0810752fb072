// The two reports on the real forms over the simulated tool: the single-cycle report of the cycle
// on the status page, and the multi-cycle dialog with its day, its list and the report of the
// selected lines, each shown in the preview through the prompts.
#include "tests/curves/ui/CurvesFormFixture.h"

#include "curves/ui/Druckdlg.h"
#include "report/ui/ReportPreview.h"
#include "texts/Texte.h"

#include "tests/curves/ui/DruckControls.h"

#include <QApplication>
#include <QScreen>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QPrinter>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

// The fixture's clock and calendar both start on this day, so files put under it are the ones the
// dialog lists on its first show.
const QDate Day(2009, 7, 3);

// Returns the nth object with that name in page order, counting from zero. nth is decremented only
// on a name match, so nth=1 gives the second match, such as the second block's Picture1. Returns
// null when fewer objects match.
const report::PlacedObject* placed(const report::PreparedPage& page, const QString& name, int nth = 0)
{
    for (const report::PlacedObject& p : page.objects)
        if (p.object.name == name && nth-- == 0)
            return &p;
    return nullptr;
}

// Collects the counter text of every block across all pages in the order it was placed, one entry
// per DataSet1Presszyklus object.
QStringList blockNumbers(const report::PreparedReport& out)
{
    QStringList n;
    for (const auto& page : out.pages)
        for (const auto& p : page.objects)
            if (p.object.name == QLatin1String("DataSet1Presszyklus"))
                n << p.object.text;
    return n;
}

// Zero-pads to six digits, matching the file names the tests put on the tool: name(12) gives
// "000012".
QString name(int counter)
{
    return QStringLiteral("%1").arg(counter, 6, 10, QLatin1Char('0'));
}

// The report the next preview shows, taken from the preview as the prompts run it.
struct PreviewCatcher {
    // Holds one entry per preview shown while the handler is installed. Tests check the size to
    // prove that exactly one preview opened.
    std::vector<report::PreparedReport> reports;
    void expect(ScriptedPrompts& prompts)
    {
        // Returning 0 ends the scripted dialog after its prepared report has been copied out.
        prompts.answerDialog([this](QDialog& d) {
            auto* preview = qobject_cast<report::ReportPreview*>(&d);
            // If another dialog appears instead, the failure names it and nothing is recorded.
            EXPECT_TRUE(preview) << d.objectName().toStdString();
            if (preview)
                reports.push_back(preview->prepared());
            return 0;
        });
    }
};

TEST(MultiCycleReportDialog, TheFormAsLaidOutWithGermanCaptions)
{
    CurvesForm f;
    f.put(Day, "000001", CurvesForm::cycle(1));
    // English is chosen so the test shows that the captions checked below stay German whatever the
    // language.
    f.state.LanguageIndex = LangEnglish;
    TDruckDlg dialog(f.curves, &f.window);
    const DruckControls ui(dialog);
    ASSERT_TRUE(ui.complete()) << "every control carries its name";
    EXPECT_EQ(dialog.objectName(), QStringLiteral("TDruckDlg"));
    EXPECT_EQ(dialog.windowTitle(), QStringLiteral("Ausdruck"));
    EXPECT_EQ(dialog.size(), QSize(392, 254));
    EXPECT_NE(dialog.minimumSize(), dialog.maximumSize()) << "resizable";
    // Rects are in parent coordinates. A null size skips the size check, as for the label, and a
    // null caption skips the text check.
    const std::tuple<QWidget*, QRect, const char*> controls[] = {
        {ui.Panel1, QRect(16, 16, 361, 185), nullptr},
        {ui.CapAwKurveDatum, QRect(20, 12, 0, 0), "Datum:"},
        {ui.SpinEditMonat, QRect(107, 9, 57, 22), nullptr},
        {ui.SpinEditJahr, QRect(171, 9, 57, 22), nullptr},
        {ui.Calendar, QRect(19, 33, 209, 136), nullptr},
        {ui.LbZyklen, QRect(235, 9, 105, 160), nullptr},
        {ui.BtnDrucken, QRect(206, 216, 75, 25), "&Drucken"},
        {ui.BtnAbbruch, QRect(110, 216, 75, 25), "&Abbruch"},
    };
    for (const auto& [w, rect, caption] : controls) {
        EXPECT_EQ(w->pos(), rect.topLeft()) << w->objectName().toStdString();
        if (!rect.size().isNull()) {
            EXPECT_EQ(w->size(), rect.size()) << w->objectName().toStdString();
        }
        if (caption) {
            // Labels and buttons expose their text through different classes, so the cast decides
            // which getter is read.
            const QString text = qobject_cast<QLabel*>(w) ? qobject_cast<QLabel*>(w)->text()
                                                          : qobject_cast<QAbstractButton*>(w)->text();
            EXPECT_EQ(text, QString::fromUtf8(caption)) << w->objectName().toStdString();
        }
    }
    EXPECT_EQ(ui.SpinEditMonat->minimum(), 1);
    EXPECT_EQ(ui.SpinEditMonat->maximum(), 12);
    EXPECT_EQ(ui.SpinEditJahr->minimum(), 2005);
    EXPECT_EQ(ui.SpinEditJahr->maximum(), 2050);
    EXPECT_EQ(ui.LbZyklen->selectionMode(), QAbstractItemView::ExtendedSelection);

    // The first show: the spin edits take the calendar's month and year and the day is listed once.
    EXPECT_EQ(ui.Calendar->selectedDate(), f.clock.now().date());
    // FormShow is called directly, so the first-show handling runs without a window appearing.
    dialog.FormShow();
    EXPECT_EQ(ui.SpinEditMonat->value(), 7);
    EXPECT_EQ(ui.SpinEditJahr->value(), 2009);
    EXPECT_EQ(ui.LbZyklen->count(), 1);
    EXPECT_EQ(f.requests(0x37), 2) << "one listing: the first file, then no further one";
    // The listing must restore any wait cursor it set, because a leftover override cursor stays on
    // the whole application.
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);
}

TEST(MultiCycleReportDialog, TheDayFollowsTheSpinEditsAndTheCalendar)
{
    CurvesForm f;
    f.put(Day, "000001", CurvesForm::cycle(1));
    f.put(QDate(2009, 8, 3), "000002", CurvesForm::cycle(2));
    f.put(QDate(2010, 8, 3), "000003", CurvesForm::cycle(3));
    f.put(QDate(2010, 8, 5), "000004", CurvesForm::cycle(4));
    TDruckDlg dialog(f.curves, &f.window);
    dialog.FormShow();
    const DruckControls ui(dialog);
    // This reads the dialog's own list; the fixture's listed() reads the main window's list
    // instead.
    const auto listed = [&ui] {
        QStringList out;
        for (int i = 0; i < ui.LbZyklen->count(); ++i)
            out << ui.LbZyklen->item(i)->text();
        return out;
    };
    EXPECT_EQ(listed(), QStringList{"000001"});
    // Each change lists the chosen day again, keeping the day of the month: month 8 gives
    // 2009-08-03 and year 2010 gives 2010-08-03. The calendar then picks the 5th directly.
    ui.SpinEditMonat->setValue(8);
    EXPECT_EQ(listed(), QStringList{"000002"});
    ui.SpinEditJahr->setValue(2010);
    EXPECT_EQ(listed(), QStringList{"000003"});
    ui.Calendar->setSelectedDate(QDate(2010, 8, 5));
    EXPECT_EQ(listed(), QStringList{"000004"});
    // The main window's archive is not touched.
    EXPECT_EQ(f.ui.LbZyklen->count(), 0);
}

TEST(MultiCycleReportDialog, BlocksFollowTheListOrderOfTheSelectedLines)
{
    CurvesForm f;
    for (int c : {10, 11, 12, 13})
        f.put(Day, name(c), CurvesForm::cycle(static_cast<std::uint32_t>(c)));
    TDruckDlg dialog(f.curves, &f.window);
    dialog.FormShow();
    const DruckControls ui(dialog);
    // The list as the tool may give it: not in numeric order.
    ui.LbZyklen->clear();
    ui.LbZyklen->addItems({name(12), name(10), name(13), name(11)});

    struct Case {
        const char* title;
        std::vector<int> selectRows;  // in the order the user picks them
        QStringList blocks;
    };
    // Rows index the refilled list [12, 10, 13, 11]. Picking rows 3, 0, 1 selects 11, 12, 10, yet
    // the blocks come out 12, 10, 11 in row order.
    const Case cases[] = {
        {"three picked out of order", {3, 0, 1}, {"#000012", "#000010", "#000011"}},
        {"one line", {2}, {"#000013"}},
        {"nothing selected: title and footer only", {}, {}},
    };
    for (const Case& c : cases) {
        ui.LbZyklen->clearSelection();
        for (int row : c.selectRows)
            ui.LbZyklen->item(row)->setSelected(true);
        PreviewCatcher preview;
        preview.expect(f.prompts);
        ui.BtnDrucken->click();
        ASSERT_EQ(preview.reports.size(), 1u) << c.title;
        const report::PreparedReport& out = preview.reports[0];
        EXPECT_EQ(blockNumbers(out), c.blocks) << c.title;
        QStringList paths;
        for (const QString& b : c.blocks)
            paths << QStringLiteral("20090703\\") + b.mid(1);
        EXPECT_EQ(dialog.ReportPaths(), paths) << c.title;
        ASSERT_EQ(out.pageCount(), 1) << c.title;
        const auto& bands = out.pages[0].bands;
        EXPECT_EQ(bands.front().kind, report::BandKind::ReportTitle) << c.title;
        EXPECT_EQ(bands.back().kind, report::BandKind::PageFooter) << c.title;
        // The page holds a title band, one band per block and a page footer: two bands for the
        // empty selection, five for three lines.
        EXPECT_EQ(static_cast<int>(bands.size()), 2 + static_cast<int>(c.blocks.size())) << c.title;
        // Memo1 carries the main window's title.
        EXPECT_EQ(placed(out.pages[0], QStringLiteral("Memo1"))->object.text, f.window.windowTitle()) << c.title;
    }
    // The report values stay for the program run; the dialog forgets its paths when it closes.
    EXPECT_EQ(f.curves.reportValues().ReportCounter, QStringLiteral("000013"));
    // Closing through reject clears the stored paths.
    dialog.reject();
    EXPECT_TRUE(dialog.ReportPaths().isEmpty());
}

TEST(MultiCycleReportDialog, EachCycleIsReadOnceAndItsPictureReachesTheHiddenPage)
{
    CurvesForm f;
    for (int c : {1, 2})
        f.put(Day, name(c), CurvesForm::cycle(static_cast<std::uint32_t>(c)));
    TDruckDlg dialog(f.curves, &f.window);
    dialog.FormShow();
    // A temporary DruckControls is enough here because only one selection is made.
    DruckControls(dialog).LbZyklen->selectAll();
    // The listing's requests are cleared so the counts below cover only the report.
    f.tool.clearReceived();
    PreviewCatcher preview;
    preview.expect(f.prompts);
    dialog.BtnDruckenClick();
    ASSERT_EQ(preview.reports.size(), 1u);
    EXPECT_EQ(f.curves.multiCycleReport()->toolReads(), 2) << "the second pass takes what the first read";
    // Two selected cycles give two reads and two requests of this code, one per cycle.
    EXPECT_EQ(f.requests(0x33), 2);
    // The picture drawn for the report ends up in the main window's print image. The second
    // block's picture must equal it after converting to the same format.
    const QImage shown = f.ui.PrintImgReport->pixmap().toImage();
    EXPECT_EQ(shown.size(), QSize(206, 81));
    EXPECT_EQ(placed(preview.reports[0].pages[0], QStringLiteral("Picture1"), 1)->object.picture.convertToFormat(shown.format()),
              shown);
    EXPECT_TRUE(f.ui.BtnSaveChart->isEnabled());
    EXPECT_TRUE(f.ui.BtnPrintChart->isEnabled());
    // The status page's labels and snapshot are left as they were.
    EXPECT_TRUE(f.ui.LblChartIndex->text().isEmpty());
    EXPECT_TRUE(f.curves.snapshot().get(ChartSnapshot::CounterValue).isEmpty());
}

// A report whose cycles are a good one, one missing from the tool, one shorter than its header and
// one with a damaged header: the user is told which could not be read before the preview opens,
// and no block shows another cycle's values or curve, in the preview as in the exported PDF.
TEST(MultiCycleReportDialog, UnreadAndDamagedCyclesAreSaidAndMarkedNeverShownAsAnother)
{
    // Both languages are run because the message and the mark text come from the language table.
    for (const std::uint32_t lang : {LangGerman, LangEnglish}) {
        CurvesForm f;
        f.state.LanguageIndex = lang;
        f.put(Day, name(1), CurvesForm::cycle(1));
        f.put(Day, name(2), CurvesForm::cycle(2));  // gone before the report is made
        CycleFixture shortFile = CurvesForm::cycle(3);
        // The file is cut to 40 bytes, so it is shorter than its header describes.
        shortFile.bytes.resize(40);
        f.put(Day, name(3), shortFile);
        CycleFixture damaged = CurvesForm::cycle(4);
        // A wrong signature byte makes the header count as damaged.
        damaged.u8(CycleOffset::Signature, 0x66);
        f.put(Day, name(4), damaged);
        TDruckDlg dialog(f.curves, &f.window);
        dialog.FormShow();
        const DruckControls ui(dialog);
        ASSERT_EQ(f.listed().size(), 0);  // the main window's own list is not involved
        ASSERT_EQ(ui.LbZyklen->count(), 4);
        ui.LbZyklen->selectAll();
        // Removing the file after the listing leaves cycle 2 in the list but unreadable when the
        // report is made.
        f.tool.files().erase((Day.toString("yyyyMMdd") + "\\" + name(2)).toStdString());

        QTemporaryDir dir;
        const QString pdf = dir.filePath(QStringLiteral("protocol.pdf"));
        std::vector<report::PreparedReport> shown;
        // The handler exports while the preview is open, so the PDF comes from the same prepared
        // report that is checked below.
        f.prompts.answerDialog([&](QDialog& d) {
            auto& preview = static_cast<report::ReportPreview&>(d);
            shown.push_back(preview.prepared());
            f.prompts.answerFile(pdf);
            preview.exportPdf();
            return 0;
        });
        ui.BtnDrucken->click();

        // The message first, then the preview.
        const auto& all = f.prompts.shown();
        const auto message = std::find_if(all.begin(), all.end(), [](const auto& s) { return s.kind == ScriptedPrompts::Kind::Message; });
        const auto preview = std::find_if(all.begin(), all.end(), [](const auto& s) { return s.kind == ScriptedPrompts::Kind::Dialog; });
        ASSERT_NE(message, all.end());
        ASSERT_NE(preview, all.end());
        // Comparing positions in the prompt record proves that the message came before the preview
        // dialog.
        EXPECT_LT(message - all.begin(), preview - all.begin());
        EXPECT_EQ(message->caption, QStringLiteral("Info"));
        // The unread cycles 2 (gone) and 3 (too short) share the first heading. The damaged cycle
        // 4 follows a blank line under its own heading.
        EXPECT_EQ(message->text, LangText(lang, TextId::ReportCyclesUnread) + "\n000002\n000003\n\n" +
                                     LangText(lang, TextId::ReportCyclesDamaged) + "\n000004");

        ASSERT_EQ(shown.size(), 1u);
        const report::PreparedPage& page = shown[0].pages[0];
        const QString unread = LangText(lang, TextId::ReportCycleUnreadMark);
        struct Block {
            const char* counter;
            QString motorTime;
        };
        // Blocks 2 and 3 carry only their counter; their value fields are checked empty below.
        const Block blocks[] = {
            {"#000001", QStringLiteral("0h:59m")},
            {"#000002", QString()},
            {"#000003", QString()},
            {"#000004", QStringLiteral("0h:59m")},  // the header's values, as the report always showed them
        };
        // The first block's picture is the reference: it must contain curve pixels, and every
        // later block must match its size but contain none.
        const QImage good = placed(page, QStringLiteral("Picture1"), 0)->object.picture;
        // Counts pixels exactly equal to the curve colour, so any curve drawn from another cycle's
        // data would show up here.
        const auto curvePixels = [](const QImage& img) {
            int n = 0;
            for (int y = 0; y < img.height(); ++y)
                for (int x = 0; x < img.width(); ++x)
                    n += img.pixel(x, y) == CurveColour;
            return n;
        };
        EXPECT_GT(curvePixels(good), 0);
        for (int i = 0; i < 4; ++i) {
            const Block& b = blocks[i];
            EXPECT_EQ(placed(page, QStringLiteral("DataSet1Presszyklus"), i)->object.text, QLatin1String(b.counter)) << i;
            const QString date = placed(page, QStringLiteral("DataSet1Datum"), i)->object.text;
            if (i == 0 || i == 3) {
                // A good date starts with dd.mm.yyyy followed by two spaces; whatever follows is
                // not checked.
                EXPECT_TRUE(QRegularExpression(QStringLiteral("^\\d\\d\\.\\d\\d\\.\\d{4}  ")).match(date).hasMatch()) << i << date.toStdString();
                EXPECT_EQ(placed(page, QStringLiteral("DataSet1Betriebsstunden"), i)->object.text, b.motorTime) << i;
            } else {
                // Unread blocks put the mark into the date field and leave every value field
                // empty.
                EXPECT_EQ(date, unread) << i;
                for (const char* value : {"DataSet1Betriebsstunden", "Memo5", "Memo7", "Memo9"})
                    EXPECT_TRUE(placed(page, QString::fromLatin1(value), i)->object.text.isEmpty()) << i << value;
            }
            // Block 0 is the reference and is skipped. The damaged block 3 must show no curve even
            // though its header values are printed.
            if (i > 0) {
                const QImage picture = placed(page, QStringLiteral("Picture1"), i)->object.picture;
                EXPECT_EQ(picture.size(), good.size()) << i;
                EXPECT_EQ(curvePixels(picture), 0) << "block " << i << " shows no curve";
            }
        }

        // The exported protocol says the same.
        const QString text = [&] {
            QProcess p;
            // With -layout and "-", pdftotext writes the text to standard output; the test waits
            // up to 30 seconds for it.
            p.start(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), pdf, QStringLiteral("-")});
            p.waitForFinished(30000);
            return QString::fromUtf8(p.readAllStandardOutput());
        }();
        for (const QString& expected : {QStringLiteral("#000001"), QStringLiteral("#000002"), QStringLiteral("#000003"),
                                        QStringLiteral("#000004"), unread})
            EXPECT_TRUE(text.contains(expected)) << expected.toStdString() << "\n" << text.toStdString();
        // Exactly two marks appear, for the unread cycles 2 and 3; the damaged cycle shows values
        // instead.
        EXPECT_EQ(text.count(unread), 2) << text.toStdString();
        // A motor time of 3599999 ms is just under an hour, so it prints as 0h:59m. It appears
        // only for cycles 1 and 4.
        EXPECT_EQ(text.count(QStringLiteral("0h:59m")), 2) << text.toStdString();
    }
}

TEST(SingleCycleReportForm, ReportsTheCycleOnTheStatusPageWithTheValuesOfTheMoment)
{
    CurvesForm f;
    f.put(Day, "000123", CurvesForm::cycle(123));
    f.window.setWindowTitle(QStringLiteral("Window title"));
    // Listing the day, selecting row 0 and running the click handler puts cycle 123 on the status
    // page before the report is made.
    f.curves.ListCycles();
    f.ui.LbZyklen->setCurrentRow(0);
    f.curves.LbZyklenClick();
    // Memo24 is expected to show this text with a trailing newline added.
    f.ui.PrintInfo->setPlainText(QStringLiteral("line one\nline two"));

    PreviewCatcher preview;
    preview.expect(f.prompts);
    f.ui.Button1->click();
    ASSERT_EQ(preview.reports.size(), 1u);
    const report::PreparedPage& page = preview.reports[0].pages[0];
    EXPECT_EQ(preview.reports[0].pageCount(), 1);
    const std::pair<const char*, QString> texts[] = {
        {"Memo1", QStringLiteral("Window title")},
        {"Memo11", QStringLiteral("000123")},
        {"Memo4", f.ui.CapChartIndex->text()},
        {"Memo25", QString()},  // no print or save yet in this run
        {"Memo24", QStringLiteral("line one\nline two\n")},
        {"Memo9", QString()},
    };
    for (const auto& [object, text] : texts)
        EXPECT_EQ(placed(page, QString::fromLatin1(object))->object.text, text) << object;
    const report::PlacedObject* picture = placed(page, QStringLiteral("Picture"));
    ASSERT_TRUE(picture);
    // The picture object keeps the form's 633 by 281 size and holds the status page's single-cycle
    // image.
    EXPECT_EQ(picture->object.geometry.size(), QSizeF(633, 281));
    EXPECT_EQ(picture->object.picture, f.curves.picture(ChartImage::PrintImgSingle));
    EXPECT_FALSE(picture->object.picture.isNull());

    // After a save the comment caption is there; with the tool gone the report still opens with
    // the picture and values it had.
    f.prompts.answerFile(std::nullopt);
    f.ui.BtnSaveChart->click();
    // With the link closed, the report is built from what the status page already holds, so the
    // counter and picture match the first report.
    f.link.Close();
    preview.expect(f.prompts);
    f.curves.Button1Click();
    ASSERT_EQ(preview.reports.size(), 2u);
    const report::PreparedPage& again = preview.reports[1].pages[0];
    EXPECT_EQ(placed(again, QStringLiteral("Memo25"))->object.text, f.ui.CapKommentar->text());
    EXPECT_EQ(placed(again, QStringLiteral("Memo11"))->object.text, QStringLiteral("000123"));
    EXPECT_EQ(placed(again, QStringLiteral("Picture"))->object.picture, picture->object.picture);
}

TEST(ReportButtons, ExportsStartInTheAppFolderThenWhereTheLastOneWent)
{
    CurvesForm f;
    QTemporaryDir elsewhere;
    const QString target = elsewhere.filePath(QStringLiteral("protocol.pdf"));
    QStringList initialDirs;
    // There are two exports, the first to a file in another folder and the second cancelled. Each
    // time, the save prompt's starting folder is recorded.
    for (const QString& answer : {target, QString()}) {
        f.prompts.answerDialog([&](QDialog& d) {
            f.prompts.answerFile(answer.isEmpty() ? std::nullopt : std::optional<QString>(answer));
            static_cast<report::ReportPreview&>(d).exportPdf();
            for (const auto& shown : f.prompts.shown())
                if (shown.kind == ScriptedPrompts::Kind::SaveFile)
                    initialDirs << shown.file.initialDir;
            // Clearing the prompt record keeps each run's SaveFile entries apart.
            f.prompts.clear();
            return 0;
        });
        f.curves.Button1Click();
    }
    // The first prompt starts in the app folder; the second starts where the first export went.
    EXPECT_EQ(initialDirs, (QStringList{f.paths.appDir, elsewhere.path()}));
    EXPECT_TRUE(QFile::exists(target));
}

TEST(ReportButtons, Button2OpensTheDialogModallyAndItStaysOpenForTheNextReport)
{
    CurvesForm f;
    f.put(Day, "000001", CurvesForm::cycle(1));
    bool stayedOpen = false;
    f.prompts.answerDialog([&](QDialog& d) {
        auto* dialog = qobject_cast<TDruckDlg*>(&d);
        EXPECT_TRUE(dialog);
        if (!dialog)
            return 0;
        EXPECT_EQ(d.parentWidget(), &f.window);
        // Answering the dialog prompt does not show the dialog, so show is called here to trigger
        // the first-show listing.
        d.show();  // as exec() would: the first show lists the day
        EXPECT_EQ(DruckControls(*dialog).LbZyklen->count(), 1);
        // A distance of up to two pixels from the centre of the primary screen's available area
        // allows for rounding.
        const QPoint offCentre = d.frameGeometry().center() - QGuiApplication::primaryScreen()->availableGeometry().center();
        EXPECT_LE(offCentre.manhattanLength(), 2) << "centred on the screen";
        DruckControls(*dialog).LbZyklen->selectAll();
        PreviewCatcher preview;
        preview.expect(f.prompts);
        DruckControls(*dialog).BtnDrucken->click();
        // Printing must leave the dialog visible and open exactly one preview.
        stayedOpen = d.isVisible() && preview.reports.size() == 1u;
        DruckControls(*dialog).BtnAbbruch->click();
        // Abbruch closes the dialog, and its result stands in for the exec result.
        return d.result();
    });
    f.ui.Button2->click();
    EXPECT_TRUE(stayedOpen);
    EXPECT_TRUE(f.prompts.scriptDone());
    // No TDruckDlg child remains under the window once it has closed.
    EXPECT_TRUE(f.window.findChildren<TDruckDlg*>().isEmpty()) << "destroyed when it closes";
}

}  // namespace

// The work-curve controls on the real form over the simulated tool: choosing a day, listing and
// loading cycles, the chart with its labels and snapshot, printing, saving and the comment memo.
#include "tests/curves/ui/CurvesFormFixture.h"
#include "tests/support/FailingFileLayer.h"

#include "texts/Texte.h"
#include "curves/PrintLayout.h"
#include "curves/PrintPicture.h"

#include <QApplication>
#include <QClipboard>
#include <QPlainTextEdit>
#include <QTextCursor>
#include <QFile>
#include <QFileInfo>
#include <QPrinter>
#include <QTest>
#include <gtest/gtest.h>

extern "C" {
#include <cstdio>
#include <jpeglib.h>
}

namespace {

// The shared day for most cycles; the paths below name its folder 20090703, followed by a
// backslash and the cycle name.
const QDate Day(2009, 7, 3);

TEST(CycleArchiveForm, ChangingTheDayListsItsCycles)
{
    CurvesForm f;
    // The cycles are put in descending order, but the expected list is ascending, so the listing
    // is sorted and does not follow insertion order.
    f.put(Day, "000002", CurvesForm::cycle(2));
    f.put(Day, "000001", CurvesForm::cycle(1));
    // note.txt sits in the same day folder but never appears in an expected list, so only the
    // cycle files are listed.
    f.put(Day, "note.txt", CurvesForm::cycle(9));
    // These two days share a day number but differ in month. The month spin edit's move from July
    // 4 to August 4 therefore lands on a day that has its own cycle.
    f.put(QDate(2009, 7, 4), "000003", CurvesForm::cycle(3));
    f.put(QDate(2009, 8, 4), "000004", CurvesForm::cycle(4));

    f.ui.Calendar->setSelectedDate(QDate(2009, 7, 4));
    EXPECT_EQ(f.listed(), QStringList{"000003"});
    f.ui.Calendar->setSelectedDate(Day);
    EXPECT_EQ(f.listed(), (QStringList{"000001", "000002"}));
    EXPECT_EQ(QApplication::overrideCursor(), nullptr) << "the wait cursor is gone again";

    f.ui.Calendar->setSelectedDate(QDate(2009, 7, 4));
    // Changing the month keeps the selected day number and lists again: 2009-07-04 becomes
    // 2009-08-04, which shows 000004, and the calendar turns to month 8.
    f.ui.SpinEditMonat->setValue(8);
    EXPECT_EQ(f.ui.Calendar->selectedDate(), QDate(2009, 8, 4));
    EXPECT_EQ(f.listed(), QStringList{"000004"});
    EXPECT_EQ(f.ui.Calendar->monthShown(), 8);
}

TEST(CycleArchiveForm, YearChangeToTheShownYearDoesNotRelist)
{
    CurvesForm f;
    f.put(Day, "000001", CurvesForm::cycle(1));
    f.put(QDate(2010, 7, 3), "000002", CurvesForm::cycle(2));
    // Both values are expected to match what the calendar already shows. No request counted under
    // 0x37 may follow from setting them.
    f.ui.SpinEditJahr->setValue(2009);  // unchanged: no signal at all
    f.ui.SpinEditMonat->setValue(7);
    EXPECT_EQ(f.requests(0x37), 0);

    // A spin edit that changes but leaves the calendar's date where it is lists nothing either.
    {
        // The blocker suppresses valueChanged, so the spin edit holds 2011 while the calendar
        // stays in 2009. Setting 2009 afterwards does signal, but the date does not move, and
        // nothing may be listed.
        const QSignalBlocker quiet(f.ui.SpinEditJahr);
        f.ui.SpinEditJahr->setValue(2011);
    }
    f.ui.SpinEditJahr->setValue(2009);
    EXPECT_EQ(f.requests(0x37), 0);

    // A real change of year moves 2009-07-03 to 2010-07-03 and lists that day's single cycle.
    f.ui.SpinEditJahr->setValue(2010);
    EXPECT_EQ(f.ui.Calendar->selectedDate(), QDate(2010, 7, 3));
    EXPECT_EQ(f.listed(), QStringList{"000002"});
}

TEST(CycleArchiveForm, ADayTheNewMonthLacksBecomesItsLastDayAndIsListed)
{
    CurvesForm f;
    f.put(QDate(2009, 4, 30), "000007", CurvesForm::cycle(7));
    f.put(QDate(2010, 2, 28), "000008", CurvesForm::cycle(8));
    // March 31 moved to April has no matching day, so the selection is clamped to April 30, where
    // 000007 lies.
    f.ui.Calendar->setSelectedDate(QDate(2009, 3, 31));
    f.ui.SpinEditMonat->setValue(4);
    EXPECT_EQ(f.ui.Calendar->selectedDate(), QDate(2009, 4, 30));
    EXPECT_EQ(f.listed(), QStringList{"000007"});

    // The leap day 2008-02-29 moved to 2010 becomes February 28, the last day of a non-leap
    // February.
    f.ui.Calendar->setSelectedDate(QDate(2008, 2, 29));
    f.ui.SpinEditJahr->setValue(2010);
    EXPECT_EQ(f.ui.Calendar->selectedDate(), QDate(2010, 2, 28));
    EXPECT_EQ(f.listed(), QStringList{"000008"});
}

TEST(CycleArchiveForm, SpinEditsKeepTheirRanges)
{
    CurvesForm f;
    struct Case {
        QSpinBox* spin;
        int set, expected;
    } cases[] = {{f.ui.SpinEditMonat, 13, 12}, {f.ui.SpinEditMonat, 0, 1},
                 {f.ui.SpinEditJahr, 2004, 2005}, {f.ui.SpinEditJahr, 2051, 2050}};
    for (const auto& c : cases) {
        c.spin->setValue(c.set);
        EXPECT_EQ(c.spin->value(), c.expected);
    }
}

TEST(CycleArchiveForm, RefreshShowsCyclesRecordedSinceAndNoToolEmptiesTheList)
{
    CurvesForm f;
    f.put(Day, "000001", CurvesForm::cycle(1));
    f.curves.ListCycles();
    EXPECT_EQ(f.listed(), QStringList{"000001"});
    // A cycle added after listing is not picked up until the refresh button lists again.
    f.put(Day, "000002", CurvesForm::cycle(2));
    EXPECT_EQ(f.listed(), QStringList{"000001"}) << "the list is a picture of the moment it was filled";
    QTest::mouseClick(f.ui.BtnZyklenAktualisieren, Qt::LeftButton);
    EXPECT_EQ(f.listed(), (QStringList{"000001", "000002"}));

    // With the link closed, a refresh empties the list instead of keeping the old names. The wait
    // cursor is still restored on this path.
    f.link.Close();
    f.curves.BtnZyklenAktualisierenClick();
    EXPECT_TRUE(f.listed().isEmpty());
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);
}

TEST(CycleArchiveForm, ClickingALineDrawsThatCycleWithItsLabels)
{
    CurvesForm f;
    f.put(Day, "000123", CurvesForm::cycle(123));
    f.put(Day, "000124", CurvesForm::cycle(124));
    f.curves.ListCycles();
    f.window.show();
    QListWidget* list = f.ui.LbZyklen;
    const QRect line = list->visualItemRect(list->item(0));
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, line.center());
    // The fixture counts requests under 0x33, one per cycle load. A click made of a press and a
    // release must load only once.
    EXPECT_EQ(f.requests(0x33), 1) << "pressing and releasing on a new line loads it once";
    EXPECT_EQ(f.curves.CurrentCyclePath(), QStringLiteral("20090703\\000123"));
    EXPECT_EQ(f.ui.LblChartIndex->text(), QStringLiteral("000123"));
    EXPECT_TRUE(list->isEnabled());
    // The focus check also passes when no window has focus, as happens when the test runs without
    // a visible focus window.
    EXPECT_TRUE(list->hasFocus() || !QApplication::focusWindow());
    EXPECT_TRUE(f.ui.BtnSaveChart->isEnabled());
    EXPECT_TRUE(f.ui.BtnPrintChart->isEnabled());
    EXPECT_FALSE(f.ui.ImgChart->pixmap().isNull());

    // The same line again reloads it; the next line by keyboard loads that one.
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, line.center());
    EXPECT_EQ(f.requests(0x33), 2);
    // Moving the current row without the mouse also loads and draws the cycle of the new row.
    list->setCurrentRow(1);
    EXPECT_EQ(f.ui.LblChartIndex->text(), QStringLiteral("000124"));
    EXPECT_EQ(f.curves.CurrentCyclePath(), QStringLiteral("20090703\\000124"));

    // A press that moves to a line and is released beside the lines loads it once; the next click
    // on that line loads it again.
    const int opens = f.requests(0x33);
    QTest::mousePress(list->viewport(), Qt::LeftButton, {}, line.center());
    QTest::mouseRelease(list->viewport(), Qt::LeftButton, {}, QPoint(line.center().x(), list->viewport()->height() - 2));
    EXPECT_EQ(f.requests(0x33), opens + 1);
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, line.center());
    // The next click on the same line reloads it, so the off-line release leaves no state that
    // swallows a later click.
    EXPECT_EQ(f.requests(0x33), opens + 2);
}

TEST(ChartForm, LabelsShowTheCycleInTheCurrentLanguage)
{
    struct Case {
        const char* label;
        QString expected;
    };
    for (std::uint32_t lang : {LangGerman, LangEnglish}) {
        CurvesForm f;
        // The language is changed before drawing. Of the expected texts, only the error code label
        // depends on it, through LangText(lang, 88).
        f.state.LanguageIndex = lang;
        f.put(Day, "000123", CurvesForm::cycle(123));
        // The set-pressure caption is made visible first, so the check that drawing hides it and
        // its value label is meaningful.
        f.ui.CapChartSolldruck->setVisible(true);
        f.curves.DrawCycleChart("20090703\\000123", ChartImage::ImgChart, true);
        const Case cases[] = {
            {"LblChartDatum", QStringLiteral("03.07.2009  14:05:09")},
            {"LblChartIndex", QStringLiteral("000123")},
            {"LblChartBsMotor", QStringLiteral("0h:59m")},
            {"LblChartErrorCode", LangText(lang, 88)},
            {"LblChartWarnCode", QStringLiteral("---")},
            {"LblChartAbschaltdrehzahl", QStringLiteral("8571 U/min")},
            {"LblChartTemperatur", QStringLiteral("-261°C")},
            {"LblChartAkkuspannung", QStringLiteral("16.8V")},
        };
        for (const auto& c : cases)
            EXPECT_EQ(f.window.findChild<QLabel*>(c.label)->text(), c.expected) << c.label << " lang " << lang;
        EXPECT_TRUE(f.ui.CapChartSolldruck->isHidden());
        EXPECT_TRUE(f.ui.LblChartSolldruck->isHidden());
    }
}

TEST(ChartForm, SnapshotCopiesTheChartAndStatusLabels)
{
    CurvesForm f;
    f.put(Day, "000123", CurvesForm::cycle(123));
    f.ui.LblMaschNr->setText("SN-4711");
    f.ui.LblVarianteTxt->setText("V3.1");
    f.ui.LblStartGarantie->setText("1.2.2010  14:30");
    f.ui.LblServiceZaehler->setText("000042");
    // These status labels are set by hand; the snapshot is expected to copy them verbatim when the
    // chart is drawn with labels.
    f.ui.GroupBoxArbeitskuve->setTitle("Arbeitskurve");
    f.curves.DrawCycleChart("20090703\\000123", ChartImage::ImgChart, true);
    const ChartSnapshot& s = f.curves.snapshot();
    EXPECT_EQ(s.get(ChartSnapshot::Title), QStringLiteral("Arbeitskurve"));
    EXPECT_EQ(s.get(ChartSnapshot::CounterValue), QStringLiteral("000123"));
    EXPECT_EQ(s.get(ChartSnapshot::CounterCaption), f.ui.CapChartIndex->text());
    EXPECT_EQ(s.get(ChartSnapshot::DateValue), f.ui.LblChartDatum->text());
    EXPECT_EQ(s.get(ChartSnapshot::SerialValue), QStringLiteral("SN-4711"));
    EXPECT_EQ(s.get(ChartSnapshot::VersionValue), QStringLiteral("V3.1"));
    EXPECT_EQ(s.get(ChartSnapshot::WarrantyValue), QStringLiteral("1.2.2010  14:30"));
    EXPECT_EQ(s.get(ChartSnapshot::ServiceValue), QStringLiteral("000042"));
    // CommentCaption stays empty after drawing and is filled by BuildPrintPicture, as the print
    // picture test below checks.
    EXPECT_EQ(s.get(ChartSnapshot::CommentCaption), QString()) << "filled by the print preparation only";
}

TEST(ChartForm, AFileThatCannotBeDrawnChangesNothingButEnablesTheButtons)
{
    struct Case {
        const char* what;
        std::function<void(CurvesForm&)> prepare;
    } cases[] = {
        {"invalid header", [](CurvesForm& f) { f.put(Day, "000200", CurvesForm::cycle(200).be16(2, 3)); }},
        {"63 bytes", [](CurvesForm& f) { CycleFixture c = CurvesForm::cycle(200); c.bytes.resize(63); f.put(Day, "000200", c); }},
        {"no such file", [](CurvesForm&) {}},
        {"no tool", [](CurvesForm& f) { f.put(Day, "000200", CurvesForm::cycle(200)); f.link.Close(); }},
    };
    for (const auto& c : cases) {
        CurvesForm f;
        f.put(Day, "000100", CurvesForm::cycle(100));
        f.curves.DrawCycleChart("20090703\\000100", ChartImage::ImgChart, true);
        const QImage before = f.curves.picture(ChartImage::ImgChart);
        const QImage shown = f.ui.ImgChart->pixmap().toImage();
        const ChartState state = f.curves.chartState();
        // The buttons are disabled by hand so the test can see that even a failed draw enables
        // them again.
        f.ui.BtnSaveChart->setEnabled(false);
        f.ui.BtnPrintChart->setEnabled(false);
        c.prepare(f);
        // After a failed draw, the stored picture, the shown pixmap, the labels, the snapshot, the
        // current path and the chart bands must all still describe 000100.
        f.curves.DrawCycleChart("20090703\\000200", ChartImage::ImgChart, true);
        EXPECT_EQ(f.curves.picture(ChartImage::ImgChart), before) << c.what;
        EXPECT_EQ(f.ui.ImgChart->pixmap().toImage(), shown) << c.what;
        EXPECT_EQ(f.ui.LblChartIndex->text(), QStringLiteral("000100")) << c.what;
        EXPECT_EQ(f.curves.snapshot().get(ChartSnapshot::CounterValue), QStringLiteral("000100")) << c.what;
        EXPECT_EQ(f.curves.CurrentCyclePath(), QStringLiteral("20090703\\000100")) << c.what;
        EXPECT_EQ(f.curves.chartState().bands, state.bands) << c.what;
        EXPECT_TRUE(f.ui.BtnSaveChart->isEnabled()) << c.what;
        EXPECT_TRUE(f.ui.BtnPrintChart->isEnabled()) << c.what;
    }
}

TEST(ChartForm, OnlyImgChartSetsTheCurrentPathAndLabelsFollowOnlyWhenAsked)
{
    CurvesForm f;
    f.put(Day, "000100", CurvesForm::cycle(100));
    f.put(Day, "000101", CurvesForm::cycle(101));
    f.curves.DrawCycleChart("20090703\\000100", ChartImage::ImgChart, true);
    // Drawing into PrintImgReport with labels off leaves the current path, the index label and the
    // snapshot on 000100. Its picture has its own size of 206 x 81.
    f.curves.DrawCycleChart("20090703\\000101", ChartImage::PrintImgReport, false);
    EXPECT_EQ(f.curves.CurrentCyclePath(), QStringLiteral("20090703\\000100"));
    EXPECT_EQ(f.ui.LblChartIndex->text(), QStringLiteral("000100"));
    EXPECT_EQ(f.curves.snapshot().get(ChartSnapshot::CounterValue), QStringLiteral("000100"));
    EXPECT_EQ(f.curves.picture(ChartImage::PrintImgReport).size(), QSize(206, 81));
}

TEST(ChartForm, ImgChartIsDrawnAtTheControlsCurrentSize)
{
    CurvesForm f;
    f.put(Day, "000100", CurvesForm::cycle(100));
    f.curves.DrawCycleChart("20090703\\000100", ChartImage::ImgChart, true);
    // 837 x 173 is the control's size on the form. Each ImgChart draw takes the control's current
    // size rather than a fixed one.
    EXPECT_EQ(f.curves.picture(ChartImage::ImgChart).size(), QSize(837, 173));
    f.ui.ImgChart->resize(1000, 250);
    f.curves.DrawCycleChart("20090703\\000100", ChartImage::ImgChart, true);
    EXPECT_EQ(f.curves.picture(ChartImage::ImgChart).size(), QSize(1000, 250));
    // After resizing to 1000 x 250, the plot ends 10 pixels from the right edge (1000 - 10 = 990)
    // and 20 from the bottom (250 - 20 = 230).
    EXPECT_EQ(f.curves.chartState().geometry.PlotRight, 990);
    EXPECT_EQ(f.curves.chartState().geometry.PlotBottom, 230);
}

// Returns a JPEG file's width from its header through libjpeg and stores the height through the
// pointer. It returns -1 when the file cannot be opened or the header does not read as OK, and in
// that case leaves the height untouched.
int luminanceWidth(const QString& path, int* height)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return -1;
    const QByteArray bytes = file.readAll();
    jpeg_decompress_struct cinfo;
    jpeg_error_mgr err;
    cinfo.err = jpeg_std_error(&err);
    jpeg_create_decompress(&cinfo);
    // The whole file is decoded from memory. The byte array must therefore outlive the
    // decompressor, which it does until the function returns.
    jpeg_mem_src(&cinfo, reinterpret_cast<const unsigned char*>(bytes.constData()), static_cast<unsigned long>(bytes.size()));
    int w = -1;
    if (jpeg_read_header(&cinfo, TRUE) == JPEG_HEADER_OK) {
        w = static_cast<int>(cinfo.image_width);
        *height = static_cast<int>(cinfo.image_height);
    }
    jpeg_destroy_decompress(&cinfo);
    return w;
}

TEST(ChartOutputForm, SaveProposesCounterAndSerialAndRemembersTheFolder)
{
    CurvesForm f;
    f.put(Day, "000123", CurvesForm::cycle(123));
    f.ui.LblMaschNr->setText("SN4711");
    f.curves.DrawCycleChart("20090703\\000123", ChartImage::ImgChart, true);
    // The chosen file goes into a subfolder so the remembered folder can be told apart from the
    // program's folder in the initial-dir checks.
    QDir(f.dir.path()).mkdir("first");
    const QString first = f.dir.filePath("first/chart.jpg");

    f.prompts.answerFile(first);
    QTest::mouseClick(f.ui.BtnSaveChart, Qt::LeftButton);
    ASSERT_NE(f.prompts.last(), nullptr);
    const FileDialogRequest r1 = f.prompts.last()->file;
    EXPECT_EQ(f.prompts.last()->kind, ScriptedPrompts::Kind::SaveFile);
    // The proposed name is the counter label, an underscore and the serial label: 000123 and
    // SN4711 give 000123_SN4711.jpg.
    EXPECT_EQ(r1.fileName, QStringLiteral("000123_SN4711.jpg"));
    EXPECT_EQ(r1.initialDir, f.dir.path()) << "the first save starts in the program's folder";
    EXPECT_EQ(r1.title, LangText(f.state.LanguageIndex, 84));
    EXPECT_EQ(r1.defaultExtension, QStringLiteral("JPG"));
    EXPECT_TRUE(r1.filter.isEmpty());
    int h = 0;
    // The saved JPEG is 700 x 750, the same size as the print picture built by BuildPrintPicture.
    EXPECT_EQ(luminanceWidth(first, &h), 700);
    EXPECT_EQ(h, 750);
    // The status bar says what was done and where.
    EXPECT_EQ(f.state.StatusNote, LangText(f.state.LanguageIndex, TextId::FileSavedAt).arg(QDir::toNativeSeparators(first)));

    // Two cancellations in a row both start in the folder of the last successful save. A cancel
    // neither writes a file nor shows a message.
    f.prompts.answerFile(std::nullopt);  // cancelled: nothing written, the folder stays
    f.curves.BtnSaveChartClick();
    EXPECT_EQ(f.prompts.last()->file.initialDir, QFileInfo(first).absolutePath());
    f.prompts.answerFile(std::nullopt);
    f.curves.BtnSaveChartClick();
    EXPECT_EQ(f.prompts.last()->file.initialDir, QFileInfo(first).absolutePath());
    EXPECT_TRUE(f.prompts.messages().empty());
}

// In the user's language, with the path; an earlier picture of that name stays as it was.
TEST(ChartOutputForm, AFailedWriteIsReported)
{
    struct Case {
        std::uint32_t lang;
        const char* file;
        bool diskFails;
    };
    const Case cases[] = {
        {LangGerman, "missing-folder/x.jpg", false},
        {LangEnglish, "000123_SN.jpg", true},
        {LangSwedish, "000123_SN.jpg", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        CurvesForm f;
        f.state.LanguageIndex = c.lang;
        const QString path = f.dir.filePath(QString::fromLatin1(c.file));
        QFile earlier(path);
        if (c.diskFails) {
            ASSERT_TRUE(earlier.open(QIODevice::WriteOnly));
            earlier.write("earlier picture");
            earlier.close();
        }
        // The override routes file calls through the failing layer until the end of this
        // iteration.
        FailingFileLayer failing(1);
        FileLayerOverride use(failing);
        f.prompts.answerFile(path);
        f.curves.BtnSaveChartClick();
        const auto m = f.prompts.messages();
        ASSERT_EQ(m.size(), 1u);
        // The caption is the same "Error" in every language, while the text comes from
        // fileWriteFailedText with the language and the full path.
        EXPECT_EQ(m[0].caption, QStringLiteral("Error"));
        EXPECT_EQ(m[0].text, fileWriteFailedText(c.lang, path));
        EXPECT_EQ(m[0].icon, PromptIcon::Error);
        if (c.diskFails) {
            ASSERT_TRUE(earlier.open(QIODevice::ReadOnly));
            EXPECT_EQ(earlier.readAll(), "earlier picture");
        }
    }
}

TEST(ChartOutputForm, PrintPictureRedrawsTheCurrentCycleUnderTheSnapshot)
{
    CurvesForm f;
    f.put(Day, "000123", CurvesForm::cycle(123));
    f.curves.DrawCycleChart("20090703\\000123", ChartImage::ImgChart, true);
    f.ui.PrintInfo->setPlainText("first line\nsecond line");
    f.curves.BuildPrintPicture();
    const QImage& picture = f.curves.picture(ChartImage::PrintImage);
    ASSERT_EQ(picture.size(), QSize(700, 750));
    // The PrintImage control is resized to the 700 x 750 picture it shows.
    EXPECT_EQ(f.ui.PrintImage->size(), QSize(700, 750));
    EXPECT_EQ(f.curves.snapshot().get(ChartSnapshot::CommentCaption), f.ui.CapKommentar->text());
    // The memo's text is split into one comment line per text line.
    EXPECT_EQ(f.curves.commentLines(), (QStringList{"first line", "second line"}));
    EXPECT_EQ(f.curves.chartState().geometry.PlotTop, 260);
    // The chart part is the cycle drawn afresh into a 700 x 550 picture.
    QImage fresh(700, 550, QImage::Format_RGB32);
    fresh.fill(Qt::white);
    ChartState state;
    CycleBuffer buffer;
    const std::size_t n = CurvesForm::cycle(123).into(buffer);
    // A fresh 700 x 550 drawing of the same cycle is compared over rows 250 to 549. These rows
    // hold the plot, which starts at 260, and they must match pixel for pixel, so the chart part
    // is drawn at the same coordinates.
    drawCycle(fresh, ChartImage::PrintImage, buffer, n, state);
    EXPECT_EQ(picture.copy(0, 250, 700, 300), fresh.copy(0, 250, 700, 300));
}

TEST(ChartOutputForm, PrintAsksWithPageRangeAndSelectionAndPrintsOnePage)
{
    CurvesForm f;
    f.put(Day, "000123", CurvesForm::cycle(123));
    f.curves.DrawCycleChart("20090703\\000123", ChartImage::ImgChart, true);
    const QString pdf = f.dir.filePath("printed.pdf");
    // The factory makes each print go to a PDF file, so the test can count printed pages instead
    // of reaching a real printer.
    f.curves.setPrinterFactory([pdf] {
        auto printer = std::make_unique<QPrinter>(QPrinter::HighResolution);
        printer->setOutputFormat(QPrinter::PdfFormat);
        printer->setOutputFileName(pdf);
        return printer;
    });

    f.prompts.answerPrint(false);
    QTest::mouseClick(f.ui.BtnPrintChart, Qt::LeftButton);
    ASSERT_NE(f.prompts.last(), nullptr);
    const PrintDialogRequest r = f.prompts.last()->print;
    EXPECT_TRUE(r.pageRangeEnabled);
    EXPECT_TRUE(r.selectionEnabled);
    EXPECT_FALSE(r.otherOptionsEnabled) << "no copies, collation or printer options";
    EXPECT_EQ(r.fromPage, 1);
    EXPECT_EQ(r.toPage, 1);
    EXPECT_EQ(r.minPage, 1);
    EXPECT_EQ(r.maxPage, 1);
    EXPECT_FALSE(QFile::exists(pdf)) << "cancelled: nothing printed";

    f.prompts.answerPrint(true);
    f.curves.BtnPrintChartClick();
    QFile file(pdf);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QByteArray bytes = file.readAll();
    // Counting "/Type /Page" only when followed by a newline or a space counts page objects and
    // skips "/Type /Pages", where an "s" follows.
    EXPECT_EQ(bytes.count("/Type /Page\n") + bytes.count("/Type /Page "), 1);
    EXPECT_TRUE(f.prompts.messages().empty());
}

TEST(ChartOutputForm, CommentMemoKeepsTenLines)
{
    struct Case {
        int lines;
        bool finalBreak;
        int kept;
    } cases[] = {{10, false, 10}, {11, false, 10}, {11, true, 10}, {25, false, 10}, {3, true, 3}};
    for (const auto& c : cases) {
        CurvesForm f;
        QStringList lines;
        for (int i = 1; i <= c.lines; ++i)
            lines << QString::number(i);
        f.ui.PrintInfo->setPlainText(lines.join('\n') + (c.finalBreak ? "\n" : ""));
        const QStringList kept = f.curves.commentLines();
        EXPECT_EQ(kept, lines.mid(0, c.kept)) << c.lines;
    }
}

// Builds the lines "Zeile from" to "Zeile to", both ends included.
QStringList numbered(int from, int to)
{
    QStringList lines;
    for (int i = from; i <= to; ++i)
        lines << QStringLiteral("Zeile %1").arg(i);
    return lines;
}

TEST(ChartOutputForm, TypingBeyondTheTenthLineHasNoEffect)
{
    CurvesForm f;
    QPlainTextEdit* memo = f.ui.PrintInfo;
    const QStringList lines = numbered(1, 12);
    for (int i = 0; i < lines.size(); ++i) {
        QTest::keyClicks(memo, lines[i]);
        if (i + 1 < lines.size())
            QTest::keyClick(memo, Qt::Key_Return);
    }
    EXPECT_EQ(memo->toPlainText(), numbered(1, 10).join('\n') + '\n');
    EXPECT_EQ(f.curves.commentLines(), numbered(1, 10));

    // A line break typed inside a full memo would push its last line out: it is refused, and a
    // letter that adds no line is taken.
    QTextCursor c = memo->textCursor();
    // The cursor goes three characters into "Zeile 5", between "Zei" and "le 5". The refused
    // Return leaves it there, so the x lands as "Zeixle 5".
    c.setPosition(static_cast<int>(memo->toPlainText().indexOf(QStringLiteral("Zeile 5")) + 3));
    memo->setTextCursor(c);
    QTest::keyClick(memo, Qt::Key_Return);
    QTest::keyClicks(memo, QStringLiteral("x"));
    QStringList expected = numbered(1, 10);
    expected[4] = QStringLiteral("Zeixle 5");
    EXPECT_EQ(f.curves.commentLines(), expected);
}

TEST(ChartOutputForm, APasteKeepsItsFirstLinesWhole)
{
    struct Case {
        const char* name;
        QString before;
        int cursor;  // where the paste goes
        QString pasted;
        QString after;
    } cases[] = {
        {"fifteen lines into an empty memo", "", 0, numbered(1, 15).join('\n'), numbered(1, 10).join('\n') + '\n'},
        {"at the end of the first line", numbered(1, 8).join('\n'), 7, "a\nb\nc\nd",
         "Zeile 1a\nb\nc\n" + numbered(2, 8).join('\n')},
        {"after ten lines", numbered(1, 10).join('\n'), -1, "\nmore", numbered(1, 10).join('\n') + '\n'},
    };
    for (const Case& c : cases) {
        CurvesForm f;
        QPlainTextEdit* memo = f.ui.PrintInfo;
        memo->setPlainText(c.before);
        QTextCursor at = memo->textCursor();
        at.setPosition(c.cursor < 0 ? static_cast<int>(c.before.size()) : c.cursor);
        memo->setTextCursor(at);
        QGuiApplication::clipboard()->setText(c.pasted);
        QTest::keyClick(memo, Qt::Key_V, Qt::ControlModifier);
        EXPECT_EQ(memo->toPlainText(), c.after) << c.name;

        // One undo takes the whole paste back, never only the trimming.
        memo->undo();
        // The trimmed paste must form one undo step, so a single undo gives back exactly the text
        // from before the paste.
        EXPECT_EQ(memo->toPlainText(), c.before) << c.name;
    }
}

TEST(ChartOutputForm, WithoutAToolThePictureKeepsItsChartAndTheSnapshotTexts)
{
    CurvesForm f;
    f.put(Day, "000123", CurvesForm::cycle(123));
    f.curves.DrawCycleChart("20090703\\000123", ChartImage::ImgChart, true);
    f.curves.BuildPrintPicture();
    const QImage first = f.curves.picture(ChartImage::PrintImage);
    // The link is closed before rebuilding, so the second picture cannot load the cycle again from
    // the tool.
    f.link.Close();
    f.ui.PrintInfo->setPlainText("added later");
    f.curves.BuildPrintPicture();
    const QImage second = f.curves.picture(ChartImage::PrintImage);
    // Rows 230 to 549, around the chart, must be unchanged. Rows 590 to 629 must differ because
    // the comment changed.
    EXPECT_EQ(second.copy(0, 230, 700, 320), first.copy(0, 230, 700, 320));
    EXPECT_NE(second.copy(0, 590, 700, 40), first.copy(0, 590, 700, 40)) << "the comment is new";
    EXPECT_EQ(f.curves.snapshot().get(ChartSnapshot::CounterValue), QStringLiteral("000123"));
}

}  // namespace

// The archive page in the real main window over the demo tool: cycles that went into the archive
// are listed, drawn and reported from there once the tool is gone, and the page is off with
// [Archive] Enabled=0.
#include "tests/support/ui/MainWindowHarness.h"

#include "archive/ArchiveStore.h"
#include "archive/ui/ArchiveFeature.h"
#include "archive/ui/ProtocolDialog.h"
#include "tests/support/ArchivedCycles.h"
#include "curves/ui/CurvesFeature.h"
#include "link/Usbhidinterface.h"
#include "params/ParameterBlock.h"
#include "report/ui/ReportPreview.h"
#include "texts/ArchiveTexts.h"
#include "texts/Texte.h"
#include "ui_ArchivePage.h"
#include "ui_Main.h"
#include "ui_ProtocolDialog.h"

#include <QDir>
#include <QProgressBar>
#include <QTest>
#include <QTextCharFormat>
#include <gtest/gtest.h>
#include <map>

namespace {

// The demo tool's cycle files by day folder: "YYYYMMDD" -> names in the tool's order.
std::map<QString, QStringList> toolCycles(SimulatedTool& tool)
{
    // Only paths of exactly 15 characters with a backslash at index 8 count, that is "YYYYMMDD\"
    // plus a six-character name. For example, "20260302\000123" gives day "20260302" and name
    // "000123"; any other file is skipped. std::map keeps days in string order, which for this
    // format is chronological.
    std::map<QString, QStringList> days;
    for (const auto& [path, content] : tool.files()) {
        const QString p = QString::fromStdString(path);
        if (p.size() == 15 && p[8] == QLatin1Char('\\'))
            days[p.left(8)] << p.mid(9);
    }
    return days;
}

QByteArray toolFile(SimulatedTool& tool, const QString& day, const QString& name)
{
    // Rebuilds the tool path "day\name". A missing file gives an empty QByteArray rather than a
    // failure.
    const auto* bytes = tool.file((day + QLatin1Char('\\') + name).toStdString());
    return bytes ? QByteArray(reinterpret_cast<const char*>(bytes->data()), static_cast<qsizetype>(bytes->size()))
                 : QByteArray();
}

// The report the next preview shows, taken from the preview as the prompts run it.
struct PreviewCatcher {
    std::vector<report::PreparedReport> reports;
    void expect(ScriptedPrompts& prompts)
    {
        prompts.answerDialog([this](QDialog& d) {
            auto* preview = qobject_cast<report::ReportPreview*>(&d);
            EXPECT_TRUE(preview) << d.objectName().toStdString();
            if (preview)
                reports.push_back(preview->prepared());
            return 0;
        });
    }
};

// The cycle numbers of the multi-cycle report's blocks ("#000123").
QStringList blockNumbers(const report::PreparedReport& out)
{
    QStringList texts;
    for (const auto& page : out.pages)
        for (const auto& p : page.objects)
            if (p.object.name == QLatin1String("DataSet1Presszyklus"))
                texts << p.object.text.mid(1);
    return texts;
}

// A connected demo tool whose cycles of its first two days went into the window's archive.
struct ArchivedDemo {
    MainWindowHarness h;
    QString serial;
    QString day, otherDay;
    QStringList names;

    explicit ArchivedDemo(MainWindowOptions options = {}) : h(options)
    {
        // Recording is switched off so the tool's cycle list stays as it is while the archive is
        // compared with it.
        h.tool().setCycleRecording(false);
        h.showConnected();
        ArchiveStore* store = h.window().archivePage().store();
        EXPECT_NE(store, nullptr);
        // Without a store the members stay empty, and every later test that uses them fails on its
        // own expectations.
        if (!store)
            return;
        serial = parameterText(h.window().state().parameterBlock.MaschNr);
        ArchiveTool tool;
        tool.serial = serial;
        tool.type = parameterText(h.window().state().parameterBlock.Typ);
        tool.lastSeen = tool.firstSeen = h.clock.now();
        EXPECT_TRUE(store->recordTool(tool));
        // Days come in ascending order. The loop stores the first two folders and breaks on the
        // third, so exactly two days are added here. Each cycle must come back as Added, meaning
        // none was in the archive before.
        const auto days = toolCycles(h.tool());
        EXPECT_GE(days.size(), 2u);
        for (const auto& [folder, files] : days) {
            if (day.isEmpty()) {
                day = folder;
                names = files;
            } else if (otherDay.isEmpty()) {
                otherDay = folder;
            } else {
                break;
            }
            for (const QString& name : files)
                EXPECT_EQ(store->storeCycle(serial, folder, name, toolFile(h.tool(), folder, name)), StoreOutcome::Added);
        }
    }
    QDate date() const { return QDate::fromString(day, QStringLiteral("yyyyMMdd")); }
    ArchiveFeature& page() { return h.window().archivePage(); }
    Ui::ArchivePage& form() { return page().form(); }
    void open()
    {
        // Switching to the archive tab first, then selecting the day, fills the day's list the
        // tests read.
        h.ui().PageControl->setCurrentWidget(h.ui().TS_Archiv);
        form().CalArchiv->setSelectedDate(date());
    }
    void unplug()
    {
        h.tool().unplug();
        // Two harness ticks let the window notice the unplugged tool before the link is checked.
        h.tick(2);
        ASSERT_FALSE(h.window().link().Connected);
    }
};

TEST(ArchivePage, ListsTheArchivedToolItsDaysAndCycles)
{
    ArchivedDemo a;
    a.open();
    Ui::THauptDialog& ui = a.h.ui();
    Ui::ArchivePage& f = a.form();
    // The archive tab must sit directly after the info tab and carry the German caption by
    // default.
    EXPECT_EQ(ui.PageControl->indexOf(ui.TS_Archiv), ui.PageControl->indexOf(ui.TS_Info) + 1);
    EXPECT_EQ(ui.PageControl->tabText(ui.PageControl->indexOf(ui.TS_Archiv)), QStringLiteral("Archiv"));

    ASSERT_EQ(f.TblArchivWerkzeuge->rowCount(), 1);
    EXPECT_EQ(f.TblArchivWerkzeuge->item(0, 0)->text(), a.serial);
    // The two days stored here, and what the window recorded as it read the tool (its latest cycle).
    const std::int64_t archived = a.page().store()->cycleCount(a.serial);
    // GE rather than EQ because the window also archived cycles it read from the tool while
    // connected, as the comment above says.
    EXPECT_GE(archived, a.names.size() + toolCycles(a.h.tool())[a.otherDay].size());
    // Column 3 of the tool table shows the tool's archived cycle count.
    EXPECT_EQ(f.TblArchivWerkzeuge->item(0, 3)->text(), QString::number(archived));
    EXPECT_EQ(a.page().chosenSerial(), a.serial);
    EXPECT_EQ(f.LblArchivVerbindung->text(),
              archiveText(LangGerman, ArchiveText::ToolConnected)
                  .arg(parameterText(a.h.window().state().parameterBlock.Typ), a.serial));

    // The calendar marks the days with cycles, and only those.
    const QDate day = a.date();
    // The calendar must show the day's month before the bold marks are checked.
    f.CalArchiv->setCurrentPage(day.year(), day.month());
    EXPECT_EQ(f.CalArchiv->dateTextFormat(day).fontWeight(), QFont::Bold);
    const QDate other = QDate::fromString(a.otherDay, QStringLiteral("yyyyMMdd"));
    // Days are compared only within the shown month. A neighbouring day in another month is not
    // checked.
    if (other.month() == day.month()) {
        EXPECT_EQ(f.CalArchiv->dateTextFormat(other).fontWeight(), QFont::Bold);
    }
    // Steps back from the earliest archived day until a date with no cycles on the tool, giving a
    // day the calendar must not mark.
    QDate empty = day.addDays(-1);
    while (toolCycles(a.h.tool()).count(empty.toString(QStringLiteral("yyyyMMdd"))))
        empty = empty.addDays(-1);
    if (empty.month() == day.month()) {
        EXPECT_NE(f.CalArchiv->dateTextFormat(empty).fontWeight(), QFont::Bold);
    }

    // The day's cycles: number, time and verdict, in the tool's order.
    ASSERT_EQ(f.LbArchivZyklen->count(), a.names.size());
    for (int i = 0; i < a.names.size(); ++i) {
        const QString line = f.LbArchivZyklen->item(i)->text();
        EXPECT_TRUE(line.startsWith(a.names[i])) << line.toStdString();
        EXPECT_FALSE(f.LbArchivZyklen->item(i)->icon().isNull()) << "the verdict's mark";
    }
    const ArchivedCycle first = a.page().dayCycles().front();
    EXPECT_TRUE(f.LbArchivZyklen->item(0)->text().contains(first.recorded.toString(QStringLiteral("HH:mm:ss"))));

    // An empty day lists nothing and says so.
    f.CalArchiv->setSelectedDate(empty);
    EXPECT_EQ(f.LbArchivZyklen->count(), 0);
    EXPECT_EQ(f.LblArchivSync->text(), archiveText(LangGerman, ArchiveText::NoCyclesOnDay));
    EXPECT_FALSE(f.BtnArchivTagesbericht->isEnabled());
}

TEST(ArchivePage, DrawsAnArchivedCycleExactlyAsTheChartPageDrawsItFromTheTool)
{
    ArchivedDemo a;
    a.open();
    Ui::ArchivePage& f = a.form();
    Ui::THauptDialog& ui = a.h.ui();
    // The chart page's chart grows with the window; the same size, the same pixels.
    f.ImgArchivChart->resize(ui.ImgChart->size());
    // Checks the day's first and last cycle. The chart page draws the same cycle from the tool by
    // its "day\name" path.
    for (int i : {0, static_cast<int>(a.names.size()) - 1}) {
        f.LbArchivZyklen->setCurrentRow(i);
        ASSERT_TRUE(a.page().currentCycle());
        a.h.window().curves().DrawCycleChart(a.day + QLatin1Char('\\') + a.names[i], ChartImage::ImgChart, true);
        const QImage fromTool = a.h.window().curves().picture(ChartImage::ImgChart);
        ASSERT_FALSE(fromTool.isNull());
        EXPECT_EQ(a.page().chartPicture(), fromTool) << "cycle " << a.names[i].toStdString();
        // The measured data as the chart page writes it.
        EXPECT_EQ(f.LblArchivIndex->text(), ui.LblChartIndex->text());
        EXPECT_EQ(f.LblArchivDatum->text(), ui.LblChartDatum->text());
        EXPECT_EQ(f.LblArchivBsMotor->text(), ui.LblChartBsMotor->text());
        EXPECT_EQ(f.LblArchivAkkuspannung->text(), ui.LblChartAkkuspannung->text());
        EXPECT_EQ(f.LblArchivAbschaltdrehzahl->text(), ui.LblChartAbschaltdrehzahl->text());
        EXPECT_EQ(f.LblArchivErrorCode->text(), ui.LblChartErrorCode->text());
        EXPECT_FALSE(f.LblArchivUrteil->text().isEmpty());
    }
}

TEST(ArchivePage, BothReportsComeFromTheArchiveWithTheToolGone)
{
    ArchivedDemo a;
    // Unplugged before opening, so the page shows no connected tool and sync stays disabled. The
    // reports then come from the archive alone.
    a.unplug();
    a.open();
    Ui::ArchivePage& f = a.form();
    EXPECT_EQ(f.LblArchivVerbindung->text(), archiveText(LangGerman, ArchiveText::NoToolConnected));
    EXPECT_FALSE(f.BtnArchivSync->isEnabled());
    ASSERT_EQ(f.LbArchivZyklen->count(), a.names.size());

    f.LbArchivZyklen->setCurrentRow(0);
    ASSERT_TRUE(f.BtnArchivBericht->isEnabled());
    PreviewCatcher single;
    single.expect(a.h.prompts);
    f.BtnArchivBericht->click();
    ASSERT_EQ(single.reports.size(), 1u);
    // The single-cycle report of one cycle fills one page and leaves a picture on the page.
    EXPECT_EQ(single.reports[0].pageCount(), 1);
    EXPECT_FALSE(a.page().singleReportPicture().isNull());

    // The whole day, then two chosen cycles in the list's order.
    PreviewCatcher day;
    day.expect(a.h.prompts);
    // With nothing selected, the day report covers every cycle of the day.
    f.LbArchivZyklen->clearSelection();
    f.BtnArchivTagesbericht->click();
    ASSERT_EQ(day.reports.size(), 1u);
    EXPECT_EQ(blockNumbers(day.reports[0]), a.names);

    ASSERT_GE(a.names.size(), 3);
    // Selected as 2, then 0; the report must still list them in list order, 0 then 2.
    f.LbArchivZyklen->item(2)->setSelected(true);
    f.LbArchivZyklen->item(0)->setSelected(true);
    PreviewCatcher chosen;
    chosen.expect(a.h.prompts);
    f.BtnArchivTagesbericht->click();
    ASSERT_EQ(chosen.reports.size(), 1u);
    EXPECT_EQ(blockNumbers(chosen.reports[0]), (QStringList{a.names[0], a.names[2]}));
}

TEST(ArchivePage, OffWithEnabledZero)
{
    MainWindowHarness h;
    // The INI is written before the window is shown. With Enabled=0 there is no tab, no store and
    // no archive file in the application directory.
    h.writeIni("[Archive]\r\nEnabled=0\r\n");
    h.showConnected();
    Ui::THauptDialog& ui = h.ui();
    EXPECT_EQ(ui.PageControl->indexOf(ui.TS_Archiv), -1) << "no tab";
    EXPECT_EQ(h.window().archivePage().store(), nullptr);
    EXPECT_FALSE(QDir(h.appDir()).exists(QString::fromLatin1(ArchiveFileName))) << "no archive file is made";
}

TEST(ArchivePage, CaptionsFollowTheLanguage)
{
    ArchivedDemo a;
    // Switching the language and reapplying it must retitle the tab, the table header and the
    // captions.
    a.h.window().state().LanguageIndex = LangEnglish;
    a.h.window().ApplyLanguage();
    a.open();
    Ui::THauptDialog& ui = a.h.ui();
    EXPECT_EQ(ui.PageControl->tabText(ui.PageControl->indexOf(ui.TS_Archiv)), QStringLiteral("Archive"));
    EXPECT_EQ(a.form().TblArchivWerkzeuge->horizontalHeaderItem(0)->text(), QStringLiteral("Serial number"));
    EXPECT_EQ(a.form().CapArchivDatum->text(), LangText(LangEnglish, TextId::CapChartDatum));
}

TEST(ArchivePage, ADegradingToolsTrendWarnsOnThePage)
{
    // No tool is plugged in, so the page works from the archive alone and reports no connected
    // tool.
    MainWindowHarness h({.toolPlugged = false});
    h.show();
    ArchiveStore* store = h.window().archivePage().store();
    ASSERT_NE(store, nullptr);
    // A stable tool, and one whose presses take a quarter longer after its first eighty.
    const QDate first(2026, 3, 2);
    for (const QString& serial : {QStringLiteral("0815-0001"), QStringLiteral("0815-4711")}) {
        // 200 cycles per tool, 40 per day (k / 40 gives days 0 to 4), one a minute from 07:00.
        // They are numbered 000100 to 000299.
        for (int k = 0; k < 200; ++k) {
            PressShape shape;
            // For 0815-4711 from cycle 80 on, the rise takes 125 to 127 samples instead of 100 to
            // 102. For example, k = 81 gives 125 + 0 = 125, against 100 for the stable tool.
            shape.riseSamples = serial.endsWith("4711") && k >= 80 ? 125 + (k % 3) : 100 + (k % 3);
            const QDate day = first.addDays(k / 40);
            const QDateTime when(day, QTime(7, 0).addSecs(60 * (k % 40)));
            ASSERT_EQ(store->storeCycle(serial, dayFolder(day), QString::asprintf("%06d", 100 + k), pressCycle(when, 100 + k, shape)),
                      StoreOutcome::Added);
        }
        ArchiveTool tool;
        tool.serial = serial;
        tool.lastSeen = QDateTime(first.addDays(5), QTime(9, 0));
        ASSERT_TRUE(store->recordTool(tool));
    }
    h.ui().PageControl->setCurrentWidget(h.ui().TS_Archiv);
    ArchiveFeature& page = h.window().archivePage();
    Ui::ArchivePage& f = page.form();
    ASSERT_EQ(f.TblArchivWerkzeuge->rowCount(), 2);
    EXPECT_EQ(f.LblArchivVerbindung->text(), archiveText(LangGerman, ArchiveText::NoToolConnected));
    const int trendTab = f.TabArchivAnsicht->indexOf(f.TS_ArchivTrend);

    ASSERT_TRUE(page.chooseTool("0815-0001"));
    EXPECT_TRUE(page.trendWarningLines().isEmpty());
    EXPECT_FALSE(f.ImgArchivTrend->pixmap().isNull());
    // The trend tab's caption turns red (210, 0, 0) only for the tool with a warning. The stable
    // tool shows no warning lines but still gets a trend picture.
    EXPECT_NE(f.TabArchivAnsicht->tabBar()->tabTextColor(trendTab), QColor(210, 0, 0));

    ASSERT_TRUE(page.chooseTool("0815-4711"));
    ASSERT_FALSE(page.trendWarningLines().isEmpty());
    EXPECT_TRUE(f.LblArchivTrendWarnung->text().contains(page.trendWarningLines().front()));
    EXPECT_EQ(f.TabArchivAnsicht->tabBar()->tabTextColor(trendTab), QColor(210, 0, 0));
    EXPECT_FALSE(f.ImgArchivTrend->pixmap().isNull());
}

TEST(ArchivePage, PressProtocolOfChosenCyclesIsNumberedAndShown)
{
    ArchivedDemo a;
    a.unplug();
    a.open();
    Ui::ArchivePage& f = a.form();
    ASSERT_GE(f.LbArchivZyklen->count(), 2);
    f.LbArchivZyklen->item(1)->setSelected(true);
    f.LbArchivZyklen->item(0)->setSelected(true);
    ASSERT_TRUE(f.BtnArchivProtokoll->isEnabled());

    // Cancelled in the dialog: no number is taken.
    a.h.prompts.answerDialog([](QDialog& d) {
        EXPECT_EQ(d.objectName(), QStringLiteral("ProtocolDialog"));
        return static_cast<int>(QDialog::Rejected);
    });
    f.BtnArchivProtokoll->click();
    EXPECT_EQ(a.page().lastProtocolNumber(), 0);
    EXPECT_TRUE(a.page().store()->protocols(a.serial).empty());

    // Two accepted runs must take numbers 1 and 2 in turn, each with its own preview.
    for (int expected : {1, 2}) {
        a.h.prompts.answerDialog([](QDialog& d) {
            auto& dialog = static_cast<ProtocolDialog&>(d);
            EXPECT_FALSE(dialog.ui().DateVon->isEnabled()) << "chosen cycles are of the day shown";
            // OK stays disabled until the customer and site fields are filled. It is checked again
            // after all three fields are set.
            EXPECT_FALSE(dialog.ui().BtnOk->isEnabled()) << "customer and site first";
            dialog.ui().EditKunde->setText(QStringLiteral("Stadtwerke Nord"));
            dialog.ui().EditBaustelle->setText(QStringLiteral("Umspannwerk"));
            dialog.ui().EditTechniker->setText(QStringLiteral("K. Meier"));
            EXPECT_TRUE(dialog.ui().BtnOk->isEnabled());
            dialog.ui().BtnOk->click();
            // The dialog's result after the OK click is handed back as the answer.
            return dialog.result();
        });
        PreviewCatcher preview;
        preview.expect(a.h.prompts);
        f.BtnArchivProtokoll->click();
        EXPECT_EQ(a.page().lastProtocolNumber(), expected);
        ASSERT_EQ(preview.reports.size(), 1u);
    }
    const std::vector<ArchiveProtocol> stored = a.page().store()->protocols(a.serial);
    ASSERT_EQ(stored.size(), 2u);
    EXPECT_EQ(stored.front().customer, QStringLiteral("Stadtwerke Nord"));
    EXPECT_EQ(stored.front().technician, QStringLiteral("K. Meier"));
    // Both selected cycles are recorded with the protocol.
    EXPECT_EQ(stored.front().cycleIds.size(), 2u);
}

}  // namespace

namespace {

TEST(ArchivePage, SyncCopiesWhatTheArchiveLacksAndCancelKeepsWhatItStored)
{
    MainWindowHarness h;
    h.tool().setCycleRecording(false);
    h.showConnected();
    h.ui().PageControl->setCurrentWidget(h.ui().TS_Archiv);
    ArchiveFeature& page = h.window().archivePage();
    Ui::ArchivePage& f = page.form();
    ArchiveStore& store = *page.store();
    const QString serial = parameterText(h.window().state().parameterBlock.MaschNr);
    // Counts every cycle file on the tool across all day folders. The count must exceed 10 so that
    // cancelling at 5 still leaves cycles for the next run.
    int onTool = 0;
    for (const auto& [day, names] : toolCycles(h.tool()))
        onTool += static_cast<int>(names.size());
    ASSERT_GT(onTool, 10);
    const std::int64_t before = store.cycleCount(serial);
    EXPECT_LT(before, onTool) << "only what the window read so far";
    ASSERT_TRUE(f.BtnArchivSync->isEnabled());
    EXPECT_FALSE(f.BtnArchivSyncAbbruch->isEnabled());

    // Cancelled once five more cycles are in: they stay, and input other than cancel was held off.
    QPushButton other(h.ui().TS_Archiv);
    other.show();
    bool otherButtonHeard = false;
    QObject::connect(&other, &QPushButton::pressed, [&] { otherButtonHeard = true; });
    // Fires when the progress bar reaches 5 copied cycles. It clicks the other button, which must
    // go unheard, then cancel.
    const auto cancelAtFive = QObject::connect(f.PbArchivSync, &QProgressBar::valueChanged, [&](int done) {
        if (done == 5) {
            EXPECT_TRUE(page.syncRunning());
            QTest::mouseClick(&other, Qt::LeftButton);
            QTest::mouseClick(f.BtnArchivSyncAbbruch, Qt::LeftButton);
        }
    });
    f.BtnArchivSync->click();
    // Disconnected so the next sync's progress passing 5 does not cancel it again.
    QObject::disconnect(cancelAtFive);
    EXPECT_FALSE(otherButtonHeard);
    QTest::mouseClick(&other, Qt::LeftButton);
    EXPECT_TRUE(otherButtonHeard) << "input reaches the window again";
    EXPECT_FALSE(page.syncRunning());
    // The five cycles stored before the cancel stay in the archive, and the message reports 5.
    EXPECT_EQ(store.cycleCount(serial), before + 5);
    EXPECT_EQ(f.LblArchivSync->text(), archiveText(LangGerman, ArchiveText::SyncCancelled).arg(5));
    EXPECT_TRUE(f.BtnArchivSync->isEnabled());

    // The next run copies the rest, and the page shows them.
    f.BtnArchivSync->click();
    EXPECT_EQ(store.cycleCount(serial), onTool);
    EXPECT_EQ(f.LblArchivSync->text(),
              archiveText(LangGerman, ArchiveText::SyncFinished).arg(onTool - before - 5));
    EXPECT_EQ(f.PbArchivSync->value(), f.PbArchivSync->maximum());
    ASSERT_GE(f.TblArchivWerkzeuge->rowCount(), 1);
    // The tool table's count column now shows every cycle on the tool.
    EXPECT_EQ(f.TblArchivWerkzeuge->item(0, 3)->text(), QString::number(onTool));
}

}  // namespace

// "SD-Karte formatieren" with the archive: the cycles the archive lacks are copied first, the
// question says how many it holds, and a cancelled copy erases nothing.
#include "archive/ArchiveRecorder.h"
#include "archive/ArchiveStore.h"
#include "tests/support/ui/MainWindowHarness.h"
#include "texts/Texte.h"
#include "ui_Main.h"

#include <QDir>
#include <gtest/gtest.h>
#include <map>

namespace {

// Collects the tool's cycle files keyed as "day/name", with their bytes. Paths that splitCyclePath
// rejects are skipped, so diaries and other files never appear. Comparing the map before and after
// the format shows whether the card was erased, and comparing it with the archive shows whether
// every cycle was copied.
std::map<QString, QByteArray> cycleFiles(SimulatedTool& tool)
{
    std::map<QString, QByteArray> out;
    for (const auto& [path, bytes] : tool.files()) {
        QString day, name;
        if (ArchiveRecorder::splitCyclePath(QString::fromStdString(path), day, name))
            out[day + '/' + name] = QByteArray(reinterpret_cast<const char*>(bytes.data()), qsizetype(bytes.size()));
    }
    return out;
}

}  // namespace

TEST(ArchiveErase, TheCardIsErasedOnlyOnceTheArchiveHoldsEveryCycle)
{
    // Each run builds its own harness, so cycles archived by the cancelled run cannot help the
    // completed run pass.
    for (const bool cancel : {true, false}) {
        SCOPED_TRACE(cancel ? "cancelled" : "completed");
        MainWindowHarness h;
        // Recording is switched off before connecting, so the set taken in before is the set the
        // format has to deal with.
        h.tool().setCycleRecording(false);
        h.showConnected();
        const auto before = cycleFiles(h.tool());
        // More than ten cycles, so cancelling after three progress steps is sure to leave some
        // cycles out of the archive.
        ASSERT_GT(before.size(), 10u);
        if (cancel)
            h.prompts.cancelProgressAfter(3);
        h.prompts.answerYes();
        h.ui().BtnFormatSD->click();

        auto store = ArchiveStore::open(QDir(h.appDir()).filePath(QLatin1String(ArchiveFileName)));
        ASSERT_TRUE(store);
        const auto& shown = h.prompts.shown();
        ASSERT_FALSE(shown.empty());
        if (cancel) {
            EXPECT_EQ(cycleFiles(h.tool()), before);
            EXPECT_EQ(shown.back().kind, ScriptedPrompts::Kind::Message);
            EXPECT_TRUE(shown.back().text.contains(LangText(0, TextId::ArchiveSyncIncomplete)));
            // The archive holds fewer cycles than the card, which proves the copy really stopped
            // part way; the card itself is unchanged (checked above).
            EXPECT_LT(store->cycleCount("0815-4711"), static_cast<std::int64_t>(before.size()));
            continue;
        }
        EXPECT_TRUE(cycleFiles(h.tool()).empty());
        EXPECT_EQ(shown.back().kind, ScriptedPrompts::Kind::Question);
        EXPECT_TRUE(shown.back().text.startsWith(LangText(0, TextId::QuestionFormatStore)));
        // The question reports the count: with 12 cycles on the card, the ArchiveFormatArchived
        // text formatted with 12 must appear in it.
        EXPECT_TRUE(shown.back().text.contains(LangText(0, TextId::ArchiveFormatArchived).arg(before.size())))
            << shown.back().text.toStdString();
        std::map<QString, QByteArray> archived;
        // Reads back the cycles archived under the same key as the count above, keyed like
        // cycleFiles, so the two maps compare byte for byte.
        store->forEachCycle("0815-4711", {}, {}, true, [&](const ArchivedCycle& c, const QByteArray& data) {
            archived[c.day + '/' + c.name] = data;
            return true;
        });
        EXPECT_EQ(archived, before);
    }
}

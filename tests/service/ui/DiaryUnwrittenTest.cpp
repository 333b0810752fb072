// Diary text typed but not written is never lost unasked: leaving the page, closing the window and
// a reconnect ask first (write now / discard / keep editing); a page show keeps the text while the
// tool's diary is unchanged. Long transfers keep the window alive and cannot be doubled or closed.
#include "tests/support/ui/MainWindowHarness.h"

#include "service/ui/DiaryFeature.h"
#include "texts/Texte.h"
#include "ui_Main.h"

#include <QPlainTextEdit>
#include <QTimer>
#include <algorithm>
#include <gtest/gtest.h>

namespace {

// What the technician types; it differs from OnTool, so every case shows which text won.
const QString Typed = QStringLiteral("14.03. Ventil gewechselt");
// The tool holds CR LF, so the memo shows it as "Kunde\nalt".
const std::string OnTool = "Kunde\r\nalt";

// Returns an empty string if the tool has no such file. "KTB" is the customer diary's file, which
// fills Kundentagebuch.
std::string diaryOnTool(SimulatedTool& tool, const char* name = "KTB")
{
    const auto* f = tool.file(name);
    return f ? std::string(f->begin(), f->end()) : std::string();
}

void setToolDiary(SimulatedTool& tool, const std::string& text, const char* name = "KTB")
{
    // Writes the simulator's file directly, past the program, as if the diary had changed on the
    // tool.
    tool.files()[name] = std::vector<std::uint8_t>(text.begin(), text.end());
}

// A connected window on the customer diary's page, with the tool's diary in the memo.
struct DiaryWindow {
    MainWindowHarness h;
    DiaryWindow()
    {
        h.tool().setCycleRecording(false);
        setToolDiary(h.tool(), OnTool);
        h.showConnected();
        h.ui().PageControl->setCurrentWidget(h.ui().TS_KundenTagebuch);
        // Cleared so that choices() counts only the questions raised by the test's own step.
        h.prompts.clear();
    }
    QPlainTextEdit& memo() { return *h.ui().Kundentagebuch; }
    // Only Choice prompts count; messages and yes/no questions are skipped.
    std::vector<ScriptedPrompts::Shown> choices() const
    {
        std::vector<ScriptedPrompts::Shown> out;
        for (const auto& s : h.prompts.shown())
            if (s.kind == ScriptedPrompts::Kind::Choice)
                out.push_back(s);
        return out;
    }
};

// The values are button indexes in the order the question lists them (checked in the first test).
enum Answer { WriteNow = 0, Discard = 1, KeepEditing = 2 };

}  // namespace

TEST(DiaryUnwritten, TheQuestionNamesThePageAndOffersTheThreeAnswersInEveryLanguage)
{
    for (std::uint32_t lang = 0; lang < LanguageCount; ++lang) {
        SCOPED_TRACE(lang);
        DiaryWindow w;
        w.h.window().state().LanguageIndex = lang;
        w.memo().setPlainText(Typed);
        // Leaving the page with typed text is what raises the question.
        w.h.ui().PageControl->setCurrentWidget(w.h.ui().TS_Service);
        const auto c = w.choices();
        ASSERT_EQ(c.size(), 1u);
        EXPECT_EQ(c[0].caption, "Service");
        EXPECT_TRUE(c[0].text.contains(LangText(lang, TextId::TS_KundenTagebuch)));
        EXPECT_EQ(c[0].buttons, QStringList({LangText(lang, TextId::DiaryWriteNow), LangText(lang, TextId::DiaryDiscard),
                                             LangText(lang, TextId::DiaryKeepEditing)}));
        // Enter writes, Escape keeps editing: neither loses the text.
        EXPECT_EQ(c[0].defaultButton, WriteNow);
        EXPECT_EQ(c[0].cancelButton, KeepEditing);
    }
}

TEST(DiaryUnwritten, LeavingThePageAsksFirst)
{
    const struct {
        const char* name;
        bool typed;
        int answer;
        bool staysOnPage;
        QString memoAfter;
        std::string toolAfter;
    } cases[] = {
        {"nothing typed: no question", false, -1, false, QStringLiteral("Kunde\nalt"), OnTool},
        {"write now", true, WriteNow, false, Typed, "14.03. Ventil gewechselt"},
        {"discard", true, Discard, false, QStringLiteral("Kunde\nalt"), OnTool},
        {"keep editing", true, KeepEditing, true, Typed, OnTool},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        DiaryWindow w;
        if (c.typed)
            w.memo().setPlainText(Typed);
        // -1 scripts no answer; no question is expected then.
        if (c.answer >= 0)
            w.h.prompts.answerChoice(c.answer);
        w.h.ui().PageControl->setCurrentWidget(w.h.ui().TS_Service);
        EXPECT_EQ(w.choices().size(), c.typed ? 1u : 0u);
        EXPECT_EQ(w.h.ui().PageControl->currentWidget(),
                  c.staysOnPage ? w.h.ui().TS_KundenTagebuch : w.h.ui().TS_Service);
        EXPECT_EQ(w.memo().toPlainText(), c.memoAfter);
        EXPECT_EQ(diaryOnTool(w.h.tool()), c.toolAfter);
        // Every scripted answer was used, so a question that did not come would fail here.
        EXPECT_TRUE(w.h.prompts.scriptDone());
    }
}

TEST(DiaryUnwritten, APageShowKeepsTypedTextWhileTheToolsDiaryIsUnchanged)
{
    DiaryWindow w;
    w.h.ui().PageControl->setCurrentWidget(w.h.ui().TS_Service);
    // Typed text waiting in the memo of a page not shown (as after "keep editing" on a reconnect).
    w.memo().setPlainText(Typed);
    // Back on the page with the tool's diary unchanged: the typed text stays and nothing is asked.
    w.h.ui().PageControl->setCurrentWidget(w.h.ui().TS_KundenTagebuch);
    EXPECT_EQ(w.memo().toPlainText(), Typed);
    EXPECT_TRUE(w.choices().empty());

    // The tool's diary changed meanwhile: the re-read would replace something new, so it asks.
    w.h.prompts.answerChoice(Discard);  // leaving the page
    w.h.ui().PageControl->setCurrentWidget(w.h.ui().TS_Service);
    w.memo().setPlainText(Typed);
    setToolDiary(w.h.tool(), "von anderswo");
    w.h.prompts.clear();
    w.h.prompts.answerChoice(Discard);
    // The tool's diary now differs from what was read, so the page show asks. Discard then loads
    // "von anderswo".
    w.h.ui().PageControl->setCurrentWidget(w.h.ui().TS_KundenTagebuch);
    EXPECT_EQ(w.choices().size(), 1u);
    EXPECT_EQ(w.memo().toPlainText(), QStringLiteral("von anderswo"));
    // After the discard no unwritten text remains for the customer diary.
    EXPECT_FALSE(w.h.window().diaries().unwritten(DiaryKind::Customer));
}

TEST(DiaryUnwritten, ClosingTheWindowAsksFirst)
{
    const struct {
        const char* name;
        bool typed;
        int answer;
        bool closes;
        std::string toolAfter;
    } cases[] = {
        {"nothing typed", false, -1, true, OnTool},
        {"write now", true, WriteNow, true, "14.03. Ventil gewechselt"},
        {"discard", true, Discard, true, OnTool},
        {"keep editing", true, KeepEditing, false, OnTool},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        DiaryWindow w;
        w.h.ui().PageControl->setCurrentWidget(w.h.ui().TS_Info);
        if (c.typed)
            w.h.ui().Kundentagebuch->setPlainText(Typed);
        if (c.answer >= 0)
            w.h.prompts.answerChoice(c.answer);
        // close returns false only for keep editing, which refuses the close.
        EXPECT_EQ(w.h.window().close(), c.closes);
        EXPECT_EQ(w.choices().size(), c.typed ? 1u : 0u);
        EXPECT_EQ(diaryOnTool(w.h.tool()), c.toolAfter);
        if (!c.closes) {
            // Back where the text is, with the tool still connected.
            EXPECT_EQ(w.h.ui().PageControl->currentWidget(), w.h.ui().TS_KundenTagebuch);
            EXPECT_EQ(w.memo().toPlainText(), Typed);
            EXPECT_TRUE(w.h.window().link().Connected);
        }
    }
}

TEST(DiaryUnwritten, AReconnectAsksBeforeTheLoadReplacesTheText)
{
    const struct {
        const char* name;
        bool typed;
        int answer;
        QString memoAfter;
        std::string toolAfter;
    } cases[] = {
        {"nothing typed: the tool's diary, no question", false, -1, QStringLiteral("Kunde\nalt"), OnTool},
        {"write now", true, WriteNow, Typed, "14.03. Ventil gewechselt"},
        {"discard", true, Discard, QStringLiteral("Kunde\nalt"), OnTool},
        {"keep editing", true, KeepEditing, Typed, OnTool},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        DiaryWindow w;
        w.h.ui().PageControl->setCurrentWidget(w.h.ui().TS_Info);
        if (c.typed)
            w.memo().setPlainText(Typed);
        if (c.answer >= 0)
            w.h.prompts.answerChoice(c.answer);
        w.h.window().link().Connected = false;  // as after a failed output write
        // One tick reconnects (asserted next); the diary load and its question happen in it.
        w.h.tick();
        ASSERT_TRUE(w.h.window().link().Connected);
        EXPECT_EQ(w.choices().size(), c.typed ? 1u : 0u);
        EXPECT_EQ(w.memo().toPlainText(), c.memoAfter);
        EXPECT_EQ(diaryOnTool(w.h.tool()), c.toolAfter);
        // Only keep editing leaves the text unwritten: write now stores it on the tool, and
        // discard replaces it with the tool's diary.
        EXPECT_EQ(w.h.window().diaries().unwritten(DiaryKind::Customer), c.answer == KeepEditing);
    }
}

TEST(DiaryTransfer, ALongDiaryKeepsTheWindowAliveAndCannotBeDoubledOrClosed)
{
    const struct {
        const char* name;
        bool write;
    } cases[] = {{"write", true}, {"read", false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        MainWindowHarness h;
        h.tool().setCycleRecording(false);
        std::string diary;
        // Lines are added until there are at least 60,000 bytes, then the text is cut to exactly
        // 60,000, possibly mid-line.
        for (int line = 0; diary.size() < 60000; ++line)
            diary += "Zeile " + std::to_string(line) + ": Dichtung und Ventil geprueft\r\n";
        diary.resize(60000);
        h.showConnected();
        h.ui().PageControl->setCurrentWidget(h.ui().TS_ServiceTagebuch);
        // Every exchange costs virtual time, as on the bus: 60 KB take seconds.
        h.tool().setLatencyMs(1.0);
        if (c.write)
            h.ui().Servicetagebuch->setPlainText(QString::fromLatin1(diary).replace("\r\n", "\n"));
        else
            setToolDiary(h.tool(), diary, "STB");

        // A zero timer runs whenever the window processes its events.
        std::vector<std::uint64_t> alive;
        bool pagesEnabled = false, writeEnabled = false, closed = false;
        QTimer probe;
        probe.setInterval(0);
        QObject::connect(&probe, &QTimer::timeout, [&] {
            // Records the virtual time of each event-loop pass during the transfer.
            alive.push_back(h.clock.tickMs());
            // On the 50th pass, in the middle of the transfer, the UI state is saved and a second
            // transfer and a close are tried.
            if (alive.size() == 50) {
                pagesEnabled = h.ui().PageControl->isEnabled();
                // The write button counts as usable only if it is enabled, visible within the
                // window and its page control is enabled.
                writeEnabled = h.ui().BtnWriteSTB->isEnabled() && h.ui().BtnWriteSTB->isVisibleTo(&h.window()) &&
                               h.ui().PageControl->isEnabled();
                // A second transfer and a close attempt in the middle of this one are both turned away.
                EXPECT_FALSE(h.window().diaries().WriteDiary(DiaryKind::Service));
                closed = h.window().close();
            }
        });
        probe.start();
        const std::uint64_t start = h.clock.tickMs();
        const std::size_t requestsBefore = h.tool().receivedRequests().size();
        if (c.write)
            EXPECT_TRUE(h.window().diaries().WriteDiary(DiaryKind::Service));
        else
            EXPECT_TRUE(h.window().diaries().ReadDiary(DiaryKind::Service));
        const std::uint64_t end = h.clock.tickMs();
        probe.stop();

        // More than 1,000 ms of virtual time, so 50 passes can fall within the transfer.
        EXPECT_GT(end - start, 1000u);  // long enough to matter
        ASSERT_GE(alive.size(), 50u);
        // The longest gap between passes, counting from start and up to end. A limit of 100 ms
        // means events were processed at least that often.
        std::uint64_t previous = start, longest = 0;
        for (const std::uint64_t t : alive) {
            longest = std::max(longest, t - previous);
            previous = t;
        }
        longest = std::max(longest, end - previous);
        EXPECT_LE(longest, 100u);
        EXPECT_FALSE(pagesEnabled);
        EXPECT_FALSE(writeEnabled);
        EXPECT_FALSE(closed);
        // The page control is enabled again once the transfer ends.
        EXPECT_TRUE(h.ui().PageControl->isEnabled());
        EXPECT_TRUE(h.window().isVisible());
        // Nothing slipped in between the chunks, and the diary arrived whole.
        const auto& requests = h.tool().receivedRequests();
        for (std::size_t i = requestsBefore; i < requests.size(); ++i)
            EXPECT_TRUE(requests[i][0] == (c.write ? 0x32 : 0x31) || requests[i][0] == 0x34) << int(requests[i][0]);
        if (c.write)
            EXPECT_EQ(diaryOnTool(h.tool(), "STB"), diary);
        else
            EXPECT_EQ(h.ui().Servicetagebuch->toPlainText(), QString::fromLatin1(diary).replace("\r\n", "\n"));
    }
}

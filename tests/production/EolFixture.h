// A board in its simulated test adapter on a fake clock, the results grid as plain strings, a
// question box that answers from a script, and scripted blocking questions.
#pragma once

#include "link/Usbhidinterface.h"
#include "production/ProductionTest.h"
#include "sim/SimHidPlatform.h"
#include "sim/SimulatedTool.h"
#include "tests/support/ScriptedPrompts.h"

#include <gtest/gtest.h>

#include <array>
#include <deque>
#include <vector>

struct RecordingGrid final : EolResultsView {
    std::array<std::array<QString, 3>, EolRowCount> cells;
    std::array<EolColour, EolRowCount> colours{};
    bool abortEnabled = false;
    std::vector<bool> abortChanges;
    // Every text the set cell of the clock row showed, in order.
    std::vector<QString> rtcSoll;

    void setCell(EolRow row, EolCell cell, const QString& text) override
    {
        cells[static_cast<std::size_t>(row)][static_cast<std::size_t>(cell)] = text;
        if (row == EolRow::Rtc && cell == EolCell::Soll && !text.isEmpty() && (rtcSoll.empty() || rtcSoll.back() != text))
            rtcSoll.push_back(text);
    }
    void setVerdictColour(EolRow row, EolColour colour) override { colours[static_cast<std::size_t>(row)] = colour; }
    void setAbortEnabled(bool enabled) override
    {
        abortEnabled = enabled;
        abortChanges.push_back(enabled);
    }
    const std::array<QString, 3>& row(EolRow r) const { return cells[static_cast<std::size_t>(r)]; }
    EolColour colour(EolRow r) const { return colours[static_cast<std::size_t>(r)]; }
    bool rowEmpty(EolRow r) const
    {
        const auto& c = row(r);
        return c[0].isEmpty() && c[1].isEmpty() && c[2].isEmpty();
    }
};

// Answers each box after it has been open for `afterMs` of clock time; unscripted boxes answer
// yes after two seconds (long enough for the operator at the adapter to act).
struct ScriptedBox final : EolQuestionBox {
    struct Answer {
        int answer;
        std::uint64_t afterMs;
    };
    explicit ScriptedBox(Clock& clock) : clock_(clock) {}
    std::deque<Answer> script;
    std::vector<QString> shown;
    int open = 0;     // boxes shown and not yet closed
    int polls = 0;

    void show(const QString& text) override
    {
        shown.push_back(text);
        ++open;
        shownAt_ = clock_.tickMs();
        current_ = script.empty() ? Answer{Yes, 2000} : script.front();
        if (!script.empty())
            script.pop_front();
    }
    int poll() override
    {
        ++polls;
        return clock_.tickMs() - shownAt_ >= current_.afterMs ? current_.answer : NoAnswer;
    }
    void close() override { --open; }

private:
    Clock& clock_;
    std::uint64_t shownAt_ = 0;
    Answer current_{Yes, 2000};
};

struct EolFixture : ::testing::Test {
    FakeClock clock{QDateTime(QDate(2026, 12, 10), QTime(10, 0, 0))};
    SimHidPlatform bus{clock};
    SimulatedTool& tool = bus.addTool(SimScenario::Board);
    TUsbHidInterface link{bus, clock};
    ScriptedPrompts prompts;
    RecordingGrid grid;
    ScriptedBox box{clock};
    bool abortRequested = false;
    ProductionTest run{link, clock, prompts, grid, box, abortRequested};

    void SetUp() override
    {
        ASSERT_TRUE(link.Open(ToolVendorId, ToolProductId, 0));
        tool.clearReceived();
    }

    // The requests of one command code the board received, in order.
    std::vector<Payload> received(Cmd code) const
    {
        std::vector<Payload> out;
        for (const Payload& p : tool.receivedRequests())
            if (p[0] == static_cast<std::uint8_t>(code))
                out.push_back(p);
        return out;
    }
};

// eol-test: the end-of-line test of a board in its test adapter on a terminal, for production
// lines without the window. Result rows go to stdout (tab-separated); questions and what a wait
// waits for go to stderr, so a log of stdout holds only the results; answers come from stdin.
#include "cli/Cli.h"

#include "link/Usbhidinterface.h"
#include "platform/Clock.h"
#include "platform/Prompts.h"
#include "production/ProductionTest.h"

#include <poll.h>
#include <signal.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <cstdio>
#include <optional>
#include <string>

namespace {

const char* const Usage = "usage: eol-test [--test N]   (N = 1..9; without it all nine tests)";

// An answer typed (or piped) ahead is taken only once a notice box has been open this long: the
// operator is asked to look at the LEDs or to hold the over-current button for about a second,
// and a measurement must not end before that could have happened.
constexpr std::uint64_t BoxMinimumOpenMs = 1000;

volatile sig_atomic_t interrupted = 0;

extern "C" void onInterrupt(int) { interrupted = 1; }

// Lines from stdin, read with read(2) so that an interrupt ends a blocking wait for an answer.
class StdinLines {
public:
    // A complete line, or nullopt: none yet (block = false), end of input, or an interrupt.
    std::optional<std::string> next(bool block)
    {
        for (;;) {
            if (const auto nl = buffer_.find('\n'); nl != std::string::npos) {
                std::string line = buffer_.substr(0, nl);
                buffer_.erase(0, nl + 1);
                return line;
            }
            if (eof_) {
                if (buffer_.empty())
                    return std::nullopt;
                std::string line;
                line.swap(buffer_);
                return line;
            }
            pollfd fd{STDIN_FILENO, POLLIN, 0};
            const int ready = ::poll(&fd, 1, block ? -1 : 0);
            if (ready < 0 && errno == EINTR)
                return std::nullopt;
            if (ready <= 0)
                return std::nullopt;
            std::array<char, 256> chunk{};
            const ssize_t n = ::read(STDIN_FILENO, chunk.data(), chunk.size());
            if (n < 0 && errno == EINTR)
                return std::nullopt;
            if (n <= 0)
                eof_ = true;
            else
                buffer_.append(chunk.data(), static_cast<std::size_t>(n));
        }
    }
    bool atEnd() const { return eof_ && buffer_.empty(); }

private:
    std::string buffer_;
    bool eof_ = false;
};

// y/j yes, n no; anything else asks again. nullopt: no answer line (yet).
std::optional<bool> parseAnswer(const std::string& line)
{
    for (char c : line) {
        if (c == ' ' || c == '\t' || c == '\r')
            continue;
        if (c == 'y' || c == 'Y' || c == 'j' || c == 'J')
            return true;
        if (c == 'n' || c == 'N')
            return false;
        break;
    }
    return std::nullopt;
}

// Piped answers are not echoed: end the prompt's line so the next output starts on its own.
void answered()
{
    if (!::isatty(STDIN_FILENO)) {
        std::fputc('\n', stderr);
        std::fflush(stderr);
    }
}

void ask(const QString& text)
{
    std::fprintf(stderr, "\n%s\n[j/n] ", text.toLocal8Bit().constData());
    std::fflush(stderr);
}

class TerminalGrid final : public EolResultsView {
public:
    bool abortEnabled = false;

    void setCell(EolRow row, EolCell cell, const QString& text) override
    {
        auto& cells = cells_[static_cast<std::size_t>(row)];
        cells[static_cast<std::size_t>(cell)] = text;
        // A wait shows what it waits for in the set cell.
        if (cell == EolCell::Soll && abortEnabled && text != lastWait_ && !text.isEmpty()) {
            lastWait_ = text;
            std::fprintf(stderr, "%s: %s\n", eolRowCaption(row).toLocal8Bit().constData(), text.toLocal8Bit().constData());
        }
        if (cell == EolCell::Erg && !text.isEmpty()) {
            std::printf("%s\t%s\t%s\t%s\n", eolRowCaption(row).toLocal8Bit().constData(),
                        cells[0].toLocal8Bit().constData(), cells[1].toLocal8Bit().constData(),
                        text.toLocal8Bit().constData());
            std::fflush(stdout);
        }
    }
    void setVerdictColour(EolRow, EolColour) override {}
    void setAbortEnabled(bool enabled) override
    {
        abortEnabled = enabled;
        lastWait_.clear();
    }

private:
    std::array<std::array<QString, 3>, EolRowCount> cells_;
    QString lastWait_;
};

class TerminalBox final : public EolQuestionBox {
public:
    TerminalBox(Clock& clock, StdinLines& in) : clock_(clock), in_(in) {}
    void show(const QString& text) override
    {
        text_ = text;
        shownAt_ = clock_.tickMs();
        pending_.reset();
        ask(text);
    }
    int poll() override
    {
        while (!pending_) {
            const auto line = in_.next(false);
            if (!line) {
                if (in_.atEnd())
                    pending_ = false;  // end of input counts as no
                break;
            }
            pending_ = parseAnswer(*line);
            if (!pending_)
                ask(text_);
        }
        if (!pending_ || clock_.tickMs() - shownAt_ < BoxMinimumOpenMs)
            return NoAnswer;
        answered();
        return *pending_ ? Yes : No;
    }
    void close() override {}

private:
    Clock& clock_;
    StdinLines& in_;
    QString text_;
    std::uint64_t shownAt_ = 0;
    std::optional<bool> pending_;
};

class TerminalPrompts final : public Prompts {
public:
    explicit TerminalPrompts(StdinLines& in) : in_(in) {}
    void message(const QString&, const QString& text, PromptIcon) override
    {
        std::printf("%s\n", text.toLocal8Bit().constData());
    }
    bool question(const QString&, const QString& text, PromptIcon) override
    {
        for (;;) {
            ask(text);
            const auto line = in_.next(true);
            if (!line) {
                answered();
                return false;  // end of input or an interrupt: no
            }
            if (const auto answer = parseAnswer(*line)) {
                answered();
                return *answer;
            }
        }
    }
    std::optional<QString> inputBox(const QString&, const QString&, const QString&) override { return std::nullopt; }
    std::optional<QString> openFile(const FileDialogRequest&) override { return std::nullopt; }
    std::optional<QString> saveFile(const FileDialogRequest&) override { return std::nullopt; }
    bool printDialog(QPagedPaintDevice&, const PrintDialogRequest&) override { return false; }
    int execDialog(QDialog&) override { return 0; }

private:
    StdinLines& in_;
};

// Ctrl+C is caught while the run lasts, so it can end the run with the board quiet; a second
// Ctrl+C ends the program at once.
class InterruptGuard {
public:
    InterruptGuard()
    {
        interrupted = 0;
        struct sigaction sa{};
        sa.sa_handler = onInterrupt;
        sigemptyset(&sa.sa_mask);
        sa.sa_flags = SA_RESETHAND;  // no SA_RESTART: a blocking read returns
        sigaction(SIGINT, &sa, &previous_);
    }
    ~InterruptGuard() { sigaction(SIGINT, &previous_, nullptr); }
    InterruptGuard(const InterruptGuard&) = delete;
    InterruptGuard& operator=(const InterruptGuard&) = delete;

private:
    struct sigaction previous_{};
};

}  // namespace

int cmdEolTest(CliArgs& args)
{
    int test = ProductionTest::AllTests;
    for (int i = 0; i < args.args.size(); ++i) {
        bool ok = false;
        if (args.args[i] == QLatin1String("--test") && i + 1 < args.args.size())
            test = args.args[++i].toInt(&ok);
        if (!ok || test < 1 || test > 9) {
            printError(QString::fromLatin1(Usage));
            return ExitUsage;
        }
    }
    auto tool = openTool(args);
    if (!tool)
        return ExitFailure;

    StdinLines in;
    TerminalGrid grid;
    TerminalBox box(*tool->clock, in);
    TerminalPrompts prompts(in);
    bool abortRequested = false;
    ProductionTest run(*tool->link, *tool->clock, prompts, grid, box, abortRequested);
    InterruptGuard guard;
    bool cancelled = false, aborted = false;
    run.onWait = [&] {
        if (!interrupted)
            return;
        interrupted = 0;
        // In the waits for the push button and the clock Ctrl+C is the abort button; elsewhere it
        // ends the run.
        if (grid.abortEnabled) {
            aborted = true;
            run.BtnAbbruchClick();
        } else {
            cancelled = true;
            run.requestCancel();
        }
    };
    const int result = run.RunProductionTest(test);
    if (interrupted || cancelled || aborted)
        printError(QStringLiteral("interrupted; motor stopped, LEDs off"));
    if (result != ProductionTest::Passed)
        return ExitFailure;
    if (test == ProductionTest::AllTests)
        prompts.message(QStringLiteral("Info"), ProductionTest::ClosingMessage, PromptIcon::Information);
    return ExitOk;
}

// Fault injection of the simulated tool: one list of armed faults, each for a mode, a command code
// (0: every command) and a count. Faults that act when a request arrives (failure reply, unplug,
// busy or stale polls to come) and faults that change one answer (bad chunk count, text without
// zero, endless pages) are all taken from this list.
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>
#include <vector>

enum class SimFailure {
    None,
    Busy,             // 0x7F 0x01 0x05 for `count` polls before the answer
    FailureReply,     // 0x7F 0x02 instead of the answer for `count` exchanges; the command is not executed
    Stale,            // the previous reply for `count` polls before the answer
    Unplug,           // `count` more exchanges are answered, then the tool is unplugged (writes fail)
    BadChunkCount,    // the next `count` 0x31 replies carry count 40
    TextWithoutZero,  // the next `count` version or find-file texts fill the payload without a zero byte
    EndlessPages,     // the next `count` 0x60 replies set the more-pages flag, also beyond the block
    Stall,            // `count` more exchanges are answered, then the tool stays on the bus but
                      // takes requests without acting on them and its feature reports stay
                      // empty, until clearFailures() or a new plug-in (a hung firmware)
    Short,            // the answers to the next `count` requests are sent as SimShortReplyBytes
                      // of the payload only (the rest of the report never leaves the tool)
    Hang,             // the next `count` requests are taken and never answered; the firmware
                      // runs on with the request after them (its watchdog caught it)
    Garbage,          // the next `count` answers carry their echo and random bytes after it
};
// How much of its payload a Short answer sends.
inline constexpr int SimShortReplyBytes = 24;
// An outside fault's unplug: the tool is back on the bus after this long (a cable pulled and put back).
inline constexpr std::uint64_t SimReplugMs = 5000;

// A fault asked for from outside the program's tests (`--sim-fault MODE[@N][:CODE]`): mode,
// after how many exchanges (of code, or of any command for code 0) it strikes, once.
struct SimFaultPlan {
    SimFailure mode = SimFailure::None;
    int afterExchanges = 0;
    std::uint8_t code = 0;
};
// MODE is busy, fail, stale, short, stall, unplug or garbage; N a count of exchanges (default 0);
// CODE a command code, decimal or 0x-hex (1..255). nullopt for anything else.
std::optional<SimFaultPlan> parseSimFault(std::string_view text);
// The option's help text (several lines, each ending in a line break).
extern const char* const SimFaultHelp;
// A failure injected with this count lasts until cleared.
inline constexpr int SimForever = -1;

class SimFaults {
public:
    // Arms mode for requests with command code (0: every command) for count uses (SimForever:
    // until cleared). Several faults may be armed at once; None arms nothing.
    void inject(SimFailure mode, std::uint8_t code, int count);
    void clear() { armed_.clear(); }
    bool empty() const { return armed_.empty(); }

    // Uses the first armed fault of mode that applies to code once; false when none applies.
    bool take(SimFailure mode, std::uint8_t code);
    // Disarms every fault of mode that applies to code and returns the count of the last one
    // (SimForever stays SimForever); 0 when none applies.
    int takeAll(SimFailure mode, std::uint8_t code);
    // For a fault that strikes after `count` more uses: counts one use of the first armed fault of
    // mode that applies to code, and is true (the fault disarmed) once its uses are spent.
    bool strikes(SimFailure mode, std::uint8_t code);

private:
    struct Armed {
        SimFailure mode;
        std::uint8_t code;
        int remaining;
        bool appliesTo(SimFailure m, std::uint8_t c) const { return mode == m && (code == 0 || code == c); }
    };
    std::vector<Armed> armed_;
};

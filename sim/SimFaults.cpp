// The simulated tool's armed faults.
#include "sim/SimFaults.h"

#include <utility>

void SimFaults::inject(SimFailure mode, std::uint8_t code, int count)
{
    // None is never armed, so it never strikes.
    if (mode == SimFailure::None)
        return;
    armed_.push_back({mode, code, count});
}

bool SimFaults::take(SimFailure mode, std::uint8_t code)
{
    // Only the first matching arming is used. It counts down unless it is SimForever and is
    // removed at 0, so an arming with count 2 answers true twice and then false.
    for (auto it = armed_.begin(); it != armed_.end(); ++it) {
        if (!it->appliesTo(mode, code))
            continue;
        if (it->remaining != SimForever && --it->remaining <= 0)
            armed_.erase(it);
        return true;
    }
    return false;
}

int SimFaults::takeAll(SimFailure mode, std::uint8_t code)
{
    int count = 0;
    for (auto it = armed_.begin(); it != armed_.end();) {
        if (it->appliesTo(mode, code)) {
            // Every matching arming is removed, and the count returned is that of the last one
            // removed, not a sum.
            count = it->remaining;
            it = armed_.erase(it);
        } else {
            ++it;
        }
    }
    return count;
}

bool SimFaults::strikes(SimFailure mode, std::uint8_t code)
{
    for (auto it = armed_.begin(); it != armed_.end(); ++it) {
        if (!it->appliesTo(mode, code))
            continue;
        // An arming with count 2 returns false, false, and then true, being removed on that third
        // call. A SimForever arming never strikes.
        if (it->remaining <= 0 && it->remaining != SimForever) {
            armed_.erase(it);
            return true;
        }
        if (it->remaining != SimForever)
            --it->remaining;
        return false;
    }
    return false;
}

const char* const SimFaultHelp =
    "--sim-fault MODE[@N][:CODE]   with --simulate: the simulated tool fails once, after N exchanges\n"
    "    (default 0), counting only command CODE (e.g. 0x31) when one is given. MODE is one of:\n"
    "    busy     answers \"busy\" for a while before the answer\n"
    "    fail     refuses the command (failure reply)\n"
    "    stale    repeats its previous answer for a few reads before the new one\n"
    "    short    sends its answer short, as a broken firmware or cable would\n"
    "    stall    takes the request and never answers it (the link times out), then runs on\n"
    "    unplug   leaves the bus and comes back 5 s later\n"
    "    garbage  answers with the right command code and random bytes after it\n"
    "    The option may be given more than once.\n";

std::optional<SimFaultPlan> parseSimFault(std::string_view text)
{
    static constexpr std::pair<std::string_view, SimFailure> Modes[] = {
        {"busy", SimFailure::Busy},   {"fail", SimFailure::FailureReply}, {"stale", SimFailure::Stale},
        {"short", SimFailure::Short}, {"stall", SimFailure::Hang},        {"unplug", SimFailure::Unplug},
        {"garbage", SimFailure::Garbage},
    };
    const auto number = [](std::string_view digits, int base, long max) -> std::optional<long> {
        // At most 9 digits, so value cannot overflow a long before the max check.
        if (digits.empty() || digits.size() > 9)
            return std::nullopt;
        long value = 0;
        for (const char c : digits) {
            int d = -1;
            if (c >= '0' && c <= '9')
                d = c - '0';
            else if (base == 16 && c >= 'a' && c <= 'f')
                d = c - 'a' + 10;
            else if (base == 16 && c >= 'A' && c <= 'F')
                d = c - 'A' + 10;
            if (d < 0)
                return std::nullopt;
            value = value * base + d;
        }
        if (value > max)
            return std::nullopt;
        return value;
    };
    SimFaultPlan plan;
    // The text after ':' is split off first, then the part after '@', and what is left must be a
    // mode name. For example, "fail@3:0x31" gives code 0x31, 3 exchanges and FailureReply.
    const auto colon = text.find(':');
    if (colon != std::string_view::npos) {
        std::string_view code = text.substr(colon + 1);
        const bool hex = code.starts_with("0x") || code.starts_with("0X");
        const auto value = number(hex ? code.substr(2) : code, hex ? 16 : 10, 255);
        // A code of 0 is refused, which also rejects "fail:0".
        if (!value || *value == 0)
            return std::nullopt;
        plan.code = static_cast<std::uint8_t>(*value);
        text = text.substr(0, colon);
    }
    const auto at = text.find('@');
    if (at != std::string_view::npos) {
        // An '@' with no digits after it is refused.
        const auto value = number(text.substr(at + 1), 10, 100000000);
        if (!value)
            return std::nullopt;
        plan.afterExchanges = static_cast<int>(*value);
        text = text.substr(0, at);
    }
    for (const auto& [name, mode] : Modes)
        if (text == name)
            plan.mode = mode;
    if (plan.mode == SimFailure::None)
        return std::nullopt;
    return plan;
}

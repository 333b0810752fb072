// The two ways the simulated tool spends transaction time.
#include "sim/SimLatency.h"

#include "platform/Clock.h"

#include <algorithm>
#include <chrono>
#include <thread>

namespace {
// At most this much lost time (a long preemption) is made good on later waits.
constexpr std::int64_t MaxOvershootCreditNs = 1'000'000'000;
}  // namespace

void SimVirtualLatency::spend(std::int64_t ns)
{
    owedNs_ += ns;
    if (owedNs_ >= 1000000) {
        clock_.advanceMs(static_cast<std::uint64_t>(owedNs_ / 1000000));
        owedNs_ %= 1000000;
    }
}

void SimSleepLatency::spend(std::int64_t ns)
{
    using namespace std::chrono;
    const auto now = [] { return duration_cast<nanoseconds>(steady_clock::now().time_since_epoch()).count(); };
    const std::int64_t start = now();
    const std::int64_t target = start + ns - overshootNs_;
    if (target > start)
        std::this_thread::sleep_for(nanoseconds(target - start));
    const std::int64_t end = now();
    overshootNs_ = std::min<std::int64_t>(std::max<std::int64_t>(end - target, 0), MaxOvershootCreditNs);
}

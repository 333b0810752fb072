// How the simulated tool spends the time one USB transaction takes. On virtual time the clock is
// advanced; on the real clock the time is waited out, as a device on the bus would keep the
// caller waiting. The tool is given one of these; tests and benchmarks may give their own.
#pragma once

#include <cstdint>

class FakeClock;

class SimLatency {
public:
    virtual ~SimLatency() = default;
    // Spends ns nanoseconds.
    virtual void spend(std::int64_t ns) = 0;
    // Forgets time owed or overspent (a new latency was set).
    virtual void reset() = 0;
};

// Advances a fake clock; fractions of a millisecond are carried to the next transaction.
class SimVirtualLatency final : public SimLatency {
public:
    explicit SimVirtualLatency(FakeClock& clock) : clock_(clock) {}
    void spend(std::int64_t ns) override;
    void reset() override { owedNs_ = 0; }

private:
    FakeClock& clock_;
    std::int64_t owedNs_ = 0;
};

// Sleeps on the steady clock, so a simulated transfer costs time and not a core. A sleep wakes a
// little late; what it overshoots is made good on the following waits, so the total follows the
// model; the caller's own time between transactions is never credited.
class SimSleepLatency final : public SimLatency {
public:
    void spend(std::int64_t ns) override;
    void reset() override { overshootNs_ = 0; }

private:
    std::int64_t overshootNs_ = 0;
};

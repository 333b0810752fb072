// The controller behind the library's transport hook, on virtual time.
#include "sim/SimControllerLine.h"

#include <algorithm>

SimControllerLine::SimControllerLine(SimController& controller, Clock& clock, unsigned baud, unsigned bitsPerByte)
    : controller_(controller), clock_(clock)
{
    // byteUs_ is the time one byte takes on the line, in whole microseconds: at 115200 baud with
    // 11 bits per byte it is 11 * 1000000 / 115200 = 95. With baud 0 it stays 0, so bytes cross in
    // no time.
    if (baud > 0)
        byteUs_ = std::uint64_t{bitsPerByte} * 1000000u / baud;
    transport_.context = this;
    transport_.write = &SimControllerLine::write;
    transport_.read_byte = &SimControllerLine::readByte;
    transport_.discard_input = &SimControllerLine::discardInput;
    transport_.tick_ms = &SimControllerLine::tickMs;
}

std::uint64_t simLineNowUs(const Clock& clock, std::uint64_t subMsUs) { return clock.tickMs() * 1000u + subMsUs; }

void simLineAdvanceTo(Clock& clock, std::uint64_t& subMsUs, std::uint64_t us)
{
    // One reading of the clock: a real one moves on between two, and a second reading past `us`
    // would make the wait below wrap round to weeks.
    const std::uint64_t base = clock.tickMs() * 1000u;
    // The target already lies at or before the line's time, including what is owed below 1 ms, so
    // nothing sleeps and the carry stays as it is.
    if (us <= base + subMsUs)
        return;
    // For example, with the clock at 5 ms (base 5000) and us = 7350, total is 2350: the clock
    // sleeps 2 ms and 350 µs are carried, so nowUs() reads 7350.
    const std::uint64_t total = us - base;
    const std::uint64_t wholeMs = total / 1000u;
    if (wholeMs > 0)
        clock.sleepMs(static_cast<int>(std::min<std::uint64_t>(wholeMs, 0x7FFFFFFF)));
    subMsUs = total % 1000u;
}

std::uint64_t SimControllerLine::nowUs() const { return simLineNowUs(clock_, subMsUs_); }

void SimControllerLine::advanceTo(std::uint64_t us) { simLineAdvanceTo(clock_, subMsUs_, us); }

int SimControllerLine::write(void* self, const unsigned char* data, unsigned length)
{
    auto& s = *static_cast<SimControllerLine*>(self);
    const std::uint64_t now = s.nowUs();
    for (unsigned i = 0; i < length; ++i) {
        // A byte starts when the line to the controller is free or now, whichever is later, and
        // lands one byte time after that. With byteUs_ 95 and now 1000, three bytes land at 1095,
        // 1190 and 1285.
        s.rxFree_ = std::max(s.rxFree_, now) + s.byteUs_;
        s.controller_.receive(std::span<const std::uint8_t>(data + i, 1), s.rxFree_);
    }
    s.toController_ += length;
    return 0;
}

int SimControllerLine::readByte(void* self, unsigned char* byte, unsigned timeoutMs)
{
    auto& s = *static_cast<SimControllerLine*>(self);
    const std::uint64_t now = s.nowUs();
    const std::uint64_t limit = now + std::uint64_t{timeoutMs} * 1000u;
    if (const auto due = s.controller_.nextAnswerDue()) {
        // An answer byte starts once the controller has it due and the line to the host is free,
        // and it reaches the host one byte time later.
        const std::uint64_t arrives = std::max(*due, s.txFree_) + s.byteUs_;
        if (arrives <= limit) {
            s.advanceTo(arrives);
            *byte = *s.controller_.takeAnswer(*due);
            // The max keeps txFree_ from lying behind the current time when the byte was due long
            // before this read.
            s.txFree_ = std::max(arrives, now);
            ++s.toHost_;
            return 1;
        }
    }
    // No byte can arrive within the timeout, so the whole timeout passes in virtual time and 0
    // reports that nothing was read.
    s.advanceTo(limit);
    return 0;
}

void SimControllerLine::discardInput(void* self)
{
    auto& s = *static_cast<SimControllerLine*>(self);
    // Only answers due by the line's current time are dropped; answers due later stay queued.
    while (s.controller_.takeAnswer(s.nowUs())) {
    }
}

unsigned long long SimControllerLine::tickMs(void* self)
{
    return static_cast<SimControllerLine*>(self)->clock_.tickMs();
}

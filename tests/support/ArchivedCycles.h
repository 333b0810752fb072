// Cycle files for archive tests: a press with a chosen peak, rise length and bands, and a filler
// that stores a day-by-day run of them in an archive with a mix of every verdict.
#pragma once

#include "archive/ArchiveStore.h"
#include "tests/curves/CycleFixture.h"

#include <QByteArray>
#include <QDate>

struct PressShape {
    int peak = 95;
    int riseSamples = 100;  // after the three contact steps, up to switch-off; 5 ms a sample
    bool bands = true;
    std::uint8_t errors = 0, warnings = 0;
    std::uint8_t revolutionMs = 7;
};

inline QByteArray pressCycle(const QDateTime& when, std::uint32_t counter, const PressShape& s)
{
    CycleFixture f;
    f.date(when.date().day(), when.date().month(), when.date().year(), when.time().hour(), when.time().minute(),
           when.time().second());
    f.be32(CycleOffset::CycleCounter, counter)
        .u8(CycleOffset::SampleIntervalMs, 5)
        .u8(CycleOffset::SwitchOffWorkValue, static_cast<std::uint8_t>(s.peak))
        .u8(CycleOffset::ErrorFlags, s.errors)
        .u8(CycleOffset::WarningFlags, s.warnings)
        .u8(CycleOffset::RevolutionTimeMs, s.revolutionMs)
        .u8(CycleOffset::BatteryVoltage10, 162)
        .be16(CycleOffset::ChipTemp, 27);
    if (s.bands)
        f.bands(70, 80, 85, 105, 110);
    std::vector<std::uint8_t> samples = {0, 0, 0};
    for (int v = 1; v <= 10; ++v)
        samples.push_back(static_cast<std::uint8_t>(v));
    for (int i = 0; i < 20; ++i)
        samples.push_back(10);
    // Contact: three steep steps mark the start of the rise; then the force builds to the peak.
    for (int v = 13; v <= 19; v += 3)
        samples.push_back(static_cast<std::uint8_t>(v));
    for (int i = 1; i <= s.riseSamples; ++i)
        samples.push_back(static_cast<std::uint8_t>(19 + (s.peak - 19) * i / s.riseSamples));
    for (int v = s.peak; v > 5; v -= 8)
        samples.push_back(static_cast<std::uint8_t>(v));
    for (int i = 0; i < 40; ++i)
        samples.push_back(5);
    f.samples(samples);
    return QByteArray(reinterpret_cast<const char*>(f.bytes.data()), static_cast<qsizetype>(f.bytes.size()));
}

// What cycle k of a mixed run is: six ok, two check (one yellow, one green with a warning), one
// stopped short (not ok), one without bands (unknown).
inline PressShape mixedShape(int k)
{
    PressShape s;
    switch (k % 10) {
    case 6: s.peak = 108; s.warnings = 0x01; break;
    case 7: s.warnings = 0x10; break;
    case 8: s.peak = 48; s.riseSamples = 40; break;
    case 9: s.bands = false; break;
    default: break;
    }
    return s;
}

// Stores count cycles, perDay a day from firstDay on, named by their counter from firstCounter.
inline void fillArchive(ArchiveStore& store, const QString& serial, int count, const QDate& firstDay, int perDay,
                        std::uint32_t firstCounter = 1000)
{
    for (int k = 0; k < count; ++k) {
        const QDate day = firstDay.addDays(k / perDay);
        const QDateTime when(day, QTime(7, 0).addSecs(60 * (k % perDay)));
        const std::uint32_t counter = firstCounter + static_cast<std::uint32_t>(k);
        store.storeCycle(serial, dayFolder(day), QString::asprintf("%06u", counter), pressCycle(when, counter, mixedShape(k)));
    }
}

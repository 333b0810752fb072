// Cycle files for archive tests, written byte by byte from the tool's header layout (literal
// offsets, on purpose apart from the program's decoder): 64-byte big-endian header, then samples.
#pragma once

#include <QByteArray>
#include <QDate>
#include <QString>
#include <cstdint>

// A valid cycle recorded on day at 10:00 plus counter seconds, with a curve rising to peak and
// green 100..140 / yellow 90..150 bands.
inline QByteArray testCycleBytes(std::uint32_t counter, const QDate& day = QDate(2026, 3, 2), int peak = 120,
                                 int samples = 200)
{
    QByteArray b(64 + samples, '\0');
    auto put = [&](int at, std::uint32_t value, int bytes) {
        for (int i = 0; i < bytes; ++i)
            b[at + i] = char((value >> (8 * (bytes - 1 - i))) & 0xFF);
    };
    put(0, 0x55, 1);
    put(1, 0x01, 1);
    put(2, 1, 2);  // format version
    put(4, day.day(), 1);
    put(5, day.month(), 1);
    put(6, day.year(), 2);
    const int secs = 36000 + int(counter % 36000);
    put(8, secs / 3600, 1);
    put(9, secs / 60 % 60, 1);
    put(10, secs % 60, 1);
    put(11, counter, 4);
    put(15, 1500 + counter % 100, 4);  // motor time ms
    put(21, 10, 1);                     // sample interval
    put(22, 130, 1);                    // switch-off value
    put(23, 155, 1);                    // red from
    put(24, 90, 1);                     // yellow from
    put(25, 100, 1);                    // green from
    put(26, 140, 1);                    // green to
    put(27, 150, 1);                    // yellow to
    put(28, 2000, 4);                   // curve span
    put(36, 25, 2);                     // chip temperature
    put(38, 182, 1);                    // battery 18.2 V
    put(39, 40, 1);                     // revolution time
    for (int i = 0; i < samples; ++i)
        b[64 + i] = char(i < samples / 2 ? peak * i / (samples / 2) : peak - (i - samples / 2) / 4);
    return b;
}

inline QString testCycleName(std::uint32_t counter)
{
    return QStringLiteral("%1").arg(counter, 6, 10, QLatin1Char('0'));
}

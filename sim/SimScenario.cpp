// Content of the simulated tools, one row of values per scenario: parameter blocks, counters,
// warranty, diaries and the recorded cycles (work curves that rise, switch off near the nominal work
// value and fall, with the band limits of the tool's block), generated from a fixed seed so every
// run looks the same.
#include "sim/SimulatedTool.h"

#include "link/WireLayout.h"
#include "platform/Bytes.h"
#include "platform/Cp1252.h"
#include "sim/SimCalendar.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace {

// Parameter block offsets (little-endian block).
namespace Block {
using namespace ParamOffset;
constexpr std::size_t TextSize = ParameterTextSize;
}  // namespace Block

// Cycle file header (big-endian), and what the simulated recordings hold.
namespace Cycle {
using namespace CycleOffset;
constexpr std::size_t HeaderSize = CycleHeaderSize;
constexpr std::uint8_t Signature0 = CycleSignature0;
constexpr std::uint8_t Signature1 = CycleSignature1;
constexpr std::size_t MinSamples = 600;
constexpr std::size_t MaxSamples = 4000;
constexpr std::uint8_t IntervalMs = 5;
}  // namespace Cycle

constexpr std::uint8_t ErrorRunTime = 0x01;
constexpr std::uint8_t ErrorRedBand = 0x02;
constexpr std::uint8_t ErrorUndervoltage = 0x04;
constexpr std::uint8_t WarningYellowBand = 0x01;
constexpr std::uint8_t WarningService = 0x02;
constexpr std::uint8_t WarningBatteryLow = 0x10;

// A charged battery; the demo swaps to one when the running battery gets low.
constexpr std::uint16_t ChargedBatteryMv = 16750;
constexpr std::uint16_t SwapBatteryBelowMv = 15300;
constexpr std::uint16_t DrainPerCycleMv = 2;
// The test adapter feeds the board from a lab supply; the room is warm.
constexpr std::uint16_t AdapterSupplyMv = 16000;
constexpr std::uint16_t AdapterTemperature = 24;

// Little-endian numbers of 1, 2 or 4 bytes in the parameter block.
void putLe(SimParameterBytes& b, std::size_t at, std::uint32_t v, int width)
{
    if (width == 4)
        bytes::putLe32(b, at, v);
    else if (width == 2)
        bytes::putLe16(b, at, static_cast<std::uint16_t>(v));
    else
        b[at] = static_cast<std::uint8_t>(v);
}

std::uint32_t getLe(const SimParameterBytes& b, std::size_t at, int width)
{
    return width == 4 ? bytes::le32(b, at) : width == 2 ? bytes::le16(b, at) : b[at];
}

void putText(SimParameterBytes& b, std::size_t at, const char* utf8)
{
    const std::string bytes = toCp1252(QString::fromUtf8(utf8));
    const std::size_t n = std::min(bytes.size(), Block::TextSize - 1);
    // Scenarios start from the demo block: a shorter text must not keep the tail of the longer one.
    std::fill_n(b.begin() + static_cast<std::ptrdiff_t>(at), Block::TextSize, std::uint8_t{0});
    std::copy_n(bytes.begin(), n, b.begin() + static_cast<std::ptrdiff_t>(at));
}

// Big-endian numbers of 1, 2 or 4 bytes in a cycle header.
void putBe(std::vector<std::uint8_t>& f, std::size_t at, std::uint32_t v, int width)
{
    if (width == 4)
        bytes::putBe32(f, at, v);
    else if (width == 2)
        bytes::putBe16(f, at, static_cast<std::uint16_t>(v));
    else
        f[at] = static_cast<std::uint8_t>(v);
}

// Uniform helpers over the engine's raw output, so the content does not depend on the standard
// library's distribution implementations.
int uniform(std::mt19937& rng, int lo, int hi)
{
    if (hi <= lo)
        return lo;
    return lo + static_cast<int>(rng() % static_cast<std::uint32_t>(hi - lo + 1));
}

double unit(std::mt19937& rng) { return static_cast<double>(rng()) / 4294967296.0; }

struct Bands {
    int red = 0, yellowFrom = 0, greenFrom = 0, greenTo = 0, yellowTo = 0;
    bool valid() const { return red > 0 && red <= yellowFrom && yellowFrom <= greenFrom && greenFrom < greenTo && greenTo <= yellowTo; }
};

enum class CycleKind { Green, Yellow, Red, RunTime, StoppedShort };

struct Curve {
    std::vector<std::uint8_t> samples;
    int switchOff = 0;
    int motorMs = 0;
};

std::uint8_t clampSample(double v) { return static_cast<std::uint8_t>(std::clamp(static_cast<int>(std::lround(v)), 1, 255)); }

// One press cycle at 5 ms per sample: motor start, approach at low force, contact, a progressive
// rise to the switch-off value, a short hold, the fall when the return valve opens and the
// return stroke at residual pressure.
// riseRange: samples from contact to switch-off (a tool on one job presses alike); wear stretches
// them, as a worn pump needs more strokes for the same force.
struct RiseRange {
    int min, max;
};

Curve makeCurve(std::mt19937& rng, int target, bool slowRise, int returnMs, RiseRange riseRange, double wear)
{
    Curve c;
    auto& s = c.samples;
    s.reserve(Cycle::MaxSamples);
    const int lead = uniform(rng, 2, 6);
    for (int i = 0; i < lead; ++i)
        s.push_back(0);

    // Motor start: at most one unit per sample, so it is not taken for the rise.
    const int plateau = uniform(rng, 8, 13);
    for (int v = 1; v <= plateau; ++v)
        s.push_back(static_cast<std::uint8_t>(v));

    int approach = uniform(rng, 150, 650);
    int rise = slowRise ? uniform(rng, 1700, 2300) : uniform(rng, riseRange.min, riseRange.max);
    rise = static_cast<int>(std::lround(rise * (1.0 + wear)));
    const int returnSamples = std::clamp(returnMs, 500, 5000) / Cycle::IntervalMs;
    const int fixed = lead + plateau + 8 + 4 + 30 + returnSamples + 8;
    if (fixed + approach + rise > static_cast<int>(Cycle::MaxSamples))
        approach = std::max(40, static_cast<int>(Cycle::MaxSamples) - fixed - rise);
    if (fixed + approach + rise > static_cast<int>(Cycle::MaxSamples))
        rise = static_cast<int>(Cycle::MaxSamples) - fixed - approach;
    if (fixed + approach + rise < static_cast<int>(Cycle::MinSamples))
        approach = static_cast<int>(Cycle::MinSamples) - fixed - rise;

    const bool dropout = uniform(rng, 0, 19) == 0;
    const int dropoutAt = uniform(rng, 20, std::max(21, approach - 20));
    for (int i = 0; i < approach; ++i) {
        const double base = plateau + 2.0 * i / approach;  // friction grows a little as the die travels
        const int noise = uniform(rng, -1, 1);
        s.push_back(dropout && i == dropoutAt ? 0 : clampSample(base + noise));
    }

    // Contact: the die meets the work piece and the force jumps.
    const int jumpSteps = uniform(rng, 3, 5);
    double v = s.back();
    for (int i = 0; i < jumpSteps; ++i) {
        v += uniform(rng, 2, 4);
        s.push_back(clampSample(v));
    }
    const double contact = v;
    const double exponent = 1.3 + 0.5 * unit(rng);
    for (int i = 1; i <= rise; ++i) {
        const double x = static_cast<double>(i) / rise;
        const double f = contact + (target - contact) * std::pow(x, exponent);
        s.push_back(clampSample(i == rise ? target : std::min<double>(target, f + 0.6 * (unit(rng) - 0.5))));
    }
    // Hold: the valve needs a moment; the force overshoots by a unit or so.
    const int overshoot = uniform(rng, 0, 2);
    s.push_back(clampSample(target + overshoot));
    s.push_back(clampSample(target + overshoot / 2));
    s.push_back(clampSample(target));
    c.switchOff = target;

    // Fall: the return valve opens.
    const int fall = uniform(rng, 12, 30);
    const double residual = uniform(rng, 5, 8);
    for (int i = 1; i <= fall; ++i)
        s.push_back(clampSample(residual + (target - residual) * std::exp(-4.5 * i / fall)));
    // Return stroke at residual pressure, easing off.
    for (int i = 0; i < returnSamples; ++i) {
        const double r = residual - (residual - 2.0) * i / returnSamples;
        s.push_back(clampSample(r + uniform(rng, -1, 1) * 0.6));
    }
    const int tail = uniform(rng, 0, 8);
    for (int i = 0; i < tail; ++i)
        s.push_back(0);
    if (s.size() > Cycle::MaxSamples)
        s.resize(Cycle::MaxSamples);
    c.motorMs = static_cast<int>(s.size() - static_cast<std::size_t>(lead + tail)) * Cycle::IntervalMs;
    return c;
}

int pickTarget(std::mt19937& rng, CycleKind kind, const Bands& b)
{
    if (!b.valid())
        return uniform(rng, 97, 103);
    auto inRange = [&](int lo, int hi) { return uniform(rng, lo, hi); };
    const bool low = uniform(rng, 0, 1) == 0;
    switch (kind) {
    case CycleKind::Yellow:
        if (low && b.yellowFrom < b.greenFrom)
            return inRange(b.yellowFrom, b.greenFrom - 1);
        if (b.greenTo < b.yellowTo)
            return inRange(b.greenTo + 1, b.yellowTo);
        break;
    case CycleKind::Red:
        if (low && b.red < b.yellowFrom)
            return inRange(b.red, b.yellowFrom - 1);
        if (b.yellowTo < 150)
            return inRange(b.yellowTo + 1, std::min(150, b.yellowTo + 8));
        break;
    case CycleKind::RunTime:
        return std::max(20, inRange(b.red - 15, b.red - 2));
    case CycleKind::StoppedShort:
        // The operator let go of the trigger somewhere on the way up.
        return inRange(30, std::max(31, b.yellowFrom - 10));
    case CycleKind::Green:
        break;
    }
    const int mid = (b.greenFrom + b.greenTo) / 2;
    return std::clamp(inRange(mid - 4, mid + 4), b.greenFrom + 1, b.greenTo - 1);
}

std::string dayFolder(const SimCivilTime& t)
{
    char buf[40];
    std::snprintf(buf, sizeof buf, "%04d%02d%02d", t.year, t.month, t.day);
    return buf;
}

std::vector<std::uint8_t> diaryBytes(const QString& text) { const std::string b = toCp1252(text); return {b.begin(), b.end()}; }

QString dated(const QDate& d, const char* utf8)
{
    return d.toString(QStringLiteral("dd.MM.yyyy")) + QLatin1Char(' ') + QString::fromUtf8(utf8) + QStringLiteral("\r\n");
}

}  // namespace

namespace {

// A diary line: so many days before today, the text.
struct DiaryLine {
    int daysAgo;
    const char* text;
};

// Everything that tells the simulated tools apart. Fields left empty or zero keep the demo tool's
// block values (the common block is filled first).
struct ScenarioData {
    SimScenario scenario;
    const char* name;  // for --simulate=NAME
    int layout;
    int historyDays;   // days with recorded cycles, today included
    int cyclesPerDayMin, cyclesPerDayMax;
    int baseCycles;
    int sinceService;
    std::uint32_t serviceInterval;
    const char* text;
    const char* maschNr;
    const char* typ;
    std::uint32_t kennung;
    std::uint32_t ruecklaufzeit;
    std::uint32_t awNomVal, awKalVal;
    bool pressureSensor;  // Flags bit 0 and the sensor's two counts
    const char* firmwareVersion;
    const char* bootloaderVersion;
    int warrantyDaysAgo;  // < 0: no warranty date
    std::uint8_t warrantyHour, warrantyMinute;
    std::vector<DiaryLine> customerDiary;  // KTB
    std::vector<DiaryLine> serviceDiary;   // STB
    bool recording;  // records a cycle every 20 s while talked to
    bool greenOnly;         // fresh from the final test: every recorded cycle in the green band
    bool fullServiceCount;  // the service count is the full interval less the cycles recorded
    bool adapterPowered;    // a board in the test adapter: the lab supply's voltage, room temperature
    int riseMin, riseMax;   // samples from contact to switch-off of a sound pump
    double wearPerDay;      // how much longer the rise takes each day of the history (a worn pump)
    bool bandsInCycle;      // false: the firmware judges by its pressure sensor and records no bands
};

const std::vector<ScenarioData>& scenarios()
{
    static const std::vector<ScenarioData> table = {
        {SimScenario::Demo, "demo", 3, 3, 20, 80, 3412, 2210, 10000, nullptr, nullptr, nullptr, 0, 0, 0, 0, false,
         nullptr, nullptr, 412, 9, 30,
         {{412, "Werkzeug übernommen, Einweisung durch Außendienst (Hr. Maier)"},
          {301, "Akku 2 getauscht, Ladegerät war defekt"},
          {133, "Presseinsatz 95 mm² nachbestellt"},
          {9, "Baustelle Umspannwerk Nord, ca. 60 Pressungen am Tag"}},
         {{420, "Endprüfung bestanden, Kalibrierfahrt 120 kN"},
          {190, "Wartung: Hydrauliköl gewechselt, Dichtungen geprüft"},
          {190, "Servicezähler zurückgesetzt, Firmware V2.14 aufgespielt"}},
         true, false, false, false, 380, 440, 0.12, true},
        {SimScenario::V2, "v2", 2, 3, 20, 80, 18250, 4840, 5000, "Standard 60kN", "0612-0815", "AKP 60", 0x00000101, 2000,
         60000, 59100, false, "V1.08", "BL V1.00", 1150, 14, 5,
         {{1150, "Übergabe an Kolonne 3"}, {640, "Gehäuse gerissen, zur Reparatur eingeschickt"}},
         {{1160, "Endprüfung bestanden"},
          {625, "Gehäuse erneuert, Kalibrierfahrt 60 kN"},
          {210, "Wartung, Motorkohlen gewechselt"}},
         false, false, false, false, 220, 850, 0.0, true},
        {SimScenario::Sensor, "sensor", 3, 3, 20, 80, 860, 860, 10000, "Drucksensor 120kN", "0901-2231", "AKP 120 DS", 0, 0,
         0, 0, true, "V2.20 DS", nullptr, 120, 11, 0,
         {{120, "In Betrieb genommen"}},
         {{125, "Endprüfung bestanden, Drucksensor kalibriert (0 / 1000 bar)"}},
         false, false, false, false, 220, 850, 0.0, false},
        {SimScenario::New, "new", 3, 1, 3, 5, 0, 0, 10000, nullptr, "0912-0042", nullptr, 0, 0, 0, 0, false, nullptr,
         nullptr, -1, 0, 0, {}, {{2, "Endprüfung bestanden, Kalibrierfahrt 120 kN"}}, false, true, true, false, 220, 850, 0.0,
         true},
        // A board in the test adapter straight after controller programming: test firmware, an
        // empty data card, no counters, no tool data yet, powered from the adapter's supply.
        {SimScenario::Board, "board", 3, 0, 20, 80, 0, 0, 10000, "", "", nullptr, 0, 0, 0, 0, false,
         "T2.14 Pruefsoftware", nullptr, -1, 0, 0, {}, {}, false, false, true, true, 220, 850, 0.0, true},
    };
    return table;
}

const ScenarioData& scenarioData(SimScenario scenario)
{
    for (const ScenarioData& d : scenarios())
        if (d.scenario == scenario)
            return d;
    return scenarios().front();
}

std::vector<std::uint8_t> diary(const QDate& today, const std::vector<DiaryLine>& lines)
{
    QString text;
    for (const DiaryLine& line : lines)
        text += dated(today.addDays(-line.daysAgo), line.text);
    return diaryBytes(text);
}

}  // namespace

std::optional<SimScenario> parseSimScenario(std::string_view name)
{
    for (const ScenarioData& d : scenarios())
        if (simEqualNoCase(name, d.name))
            return d.scenario;
    return std::nullopt;
}

void SimulatedTool::loadScenario(SimScenario scenario)
{
    const ScenarioData& data = scenarioData(scenario);
    SimParameterBytes b{};
    const SimCivilTime now = simCivilFromMs(clockBaseMs_);
    const QDate today(now.year, now.month, now.day);
    const int layout = data.layout;
    const int historyDays = data.historyDays;
    const int baseCycles = data.baseCycles;
    const int sinceService = data.sinceService;
    const std::uint32_t serviceInterval = data.serviceInterval;
    info_ = {};

    putLe(b, Block::Kennung, 0x00000201, 4);
    putLe(b, Block::Ruecklaufzeit, 2500, 4);
    putLe(b, Block::MaxPresszeit, 15000, 4);
    putLe(b, Block::TestUBattMin, 14000, 4);
    putLe(b, Block::TestUBattWarnung, 14800, 4);
    putLe(b, Block::StartGarantie, 50, 4);
    putLe(b, Block::AwNomVal, 120000, 4);
    putLe(b, Block::AwKalVal, 118600, 4);
    b[Block::AwSprung] = 5;
    b[Block::MinAw] = 70;
    b[Block::MinAwGelb] = 80;
    b[Block::MinAwGruen] = 85;
    b[Block::MaxAwGruen] = 105;
    b[Block::MaxAwGelb] = 110;
    b[Block::TestUBattPWM] = 50;
    b[Block::RucklaufPwmStart] = 80;
    b[Block::RucklaufPwmHold] = 30;
    b[Block::MinTemp] = static_cast<std::uint8_t>(-10);
    b[Block::MaxTemp] = 60;
    putLe(b, Block::AbschaltdruckMin, 900, 2);
    putLe(b, Block::AbschaltdruckMax, 1000, 2);
    b[Block::Kolbendurchmesser] = 40;
    putText(b, Block::Text, data.text ? data.text : "Standard 120kN");
    putText(b, Block::MaschNr, data.maschNr ? data.maschNr : "0815-4711");
    putText(b, Block::Typ, data.typ ? data.typ : "AKP 120");
    if (data.kennung)
        putLe(b, Block::Kennung, data.kennung, 4);
    if (data.ruecklaufzeit)
        putLe(b, Block::Ruecklaufzeit, data.ruecklaufzeit, 4);
    if (data.awNomVal)
        putLe(b, Block::AwNomVal, data.awNomVal, 4);
    if (data.awKalVal)
        putLe(b, Block::AwKalVal, data.awKalVal, 4);
    if (data.pressureSensor) {
        b[Block::Flags] = 0x01;
        putLe(b, Block::CntDs0bar, 409, 2);
        putLe(b, Block::CntDs1000bar, 3262, 2);
    }
    firmwareVersion = data.firmwareVersion ? data.firmwareVersion : "V2.14";
    bootloaderVersion = data.bootloaderVersion ? data.bootloaderVersion : "BL V1.03";

    warranty_ = {};
    if (data.warrantyDaysAgo >= 0) {
        const QDate w = today.addDays(-data.warrantyDaysAgo);
        warranty_ = {static_cast<std::uint8_t>(w.day()), static_cast<std::uint8_t>(w.month()),
                     static_cast<std::uint16_t>(w.year()), data.warrantyHour, data.warrantyMinute};
    }
    if (!data.customerDiary.empty())
        store_.files()["KTB"] = diary(today, data.customerDiary);
    if (!data.serviceDiary.empty())
        store_.files()["STB"] = diary(today, data.serviceDiary);

    putLe(b, Block::LayoutVersion, static_cast<std::uint32_t>(layout), 4);
    putLe(b, Block::ServiceIntervall, serviceInterval, 4);
    setParameterBlock(b, layout);

    info_.CycleCount = baseCycles;
    info_.MotorTimeMs = baseCycles * 8700;
    info_.ChipTempRaw = data.adapterPowered ? AdapterTemperature : 26;
    info_.BatteryMillivolts = data.adapterPowered ? AdapterSupplyMv : ChargedBatteryMv;
    if (data.pressureSensor)
        setPressureBar(0);

    // Recorded cycles: today and the days before, in working hours (today: up to a little
    // before now). The new tool has only a handful from its final test.
    const std::int64_t nowMs = clockBaseMs_;
    for (int day = historyDays - 1; day >= 0; --day) {
        const std::int64_t midnight = (nowMs / SimMsPerDay - day) * SimMsPerDay;
        std::int64_t from = midnight + 7 * 3600000LL;
        std::int64_t to = midnight + 16 * 3600000LL + 30 * 60000LL;
        if (day == 0) {
            to = nowMs - 2 * 60000;
            from = std::max(midnight, std::min<std::int64_t>(from, to - 9 * 3600000LL));
            if (to <= from) {
                from = midnight;
                to = std::max<std::int64_t>(midnight, nowMs - 1000);
            }
        }
        int count = uniform(rng_, data.cyclesPerDayMin, data.cyclesPerDayMax);
        const std::int64_t span = std::max<std::int64_t>(0, to - from);
        count = static_cast<int>(std::min<std::int64_t>(count, span / 20000 + 1));
        std::vector<std::int64_t> times;
        for (int i = 0; i < count; ++i)
            times.push_back(from + static_cast<std::int64_t>(unit(rng_) * static_cast<double>(span)));
        std::sort(times.begin(), times.end());
        for (std::size_t i = 1; i < times.size(); ++i)
            times[i] = std::max(times[i], times[i - 1] + 20000);
        info_.BatteryMillivolts = ChargedBatteryMv;
        for (const std::int64_t t : times)
            if (t <= nowMs)
                writeCycle(t, true);
    }
    info_.ErrorFlags = 0;
    info_.WarningFlags = 0;
    info_.ServiceCount = static_cast<std::uint16_t>(std::clamp<std::int64_t>(
        static_cast<std::int64_t>(serviceInterval) - sinceService - (info_.CycleCount - baseCycles), 1, 0xFFFF));
    if (data.fullServiceCount)
        info_.ServiceCount = static_cast<std::uint16_t>(serviceInterval - static_cast<std::uint32_t>(info_.CycleCount));
    updateServiceWarning();
    calibration_ = {getLe(committed_, Block::AwNomVal, 4), getLe(committed_, Block::AwKalVal, 4)};
    setCycleRecording(data.recording);
}

void SimulatedTool::recordCycle() { writeCycle(toolNowMs(clock_.tickMs()), false); }

void SimulatedTool::writeCycle(std::int64_t naiveMs, bool history)
{
    const Bands bands{committed_[Block::MinAw], committed_[Block::MinAwGelb], committed_[Block::MinAwGruen],
                      committed_[Block::MaxAwGruen], committed_[Block::MaxAwGelb]};
    const int roll = uniform(rng_, 0, 99);
    CycleKind kind = CycleKind::Green;
    if (!scenarioData(scenario_).greenOnly) {
        if (roll < 8)
            kind = CycleKind::Yellow;
        else if (roll < 10)
            kind = CycleKind::Red;
        else if (roll < 11)
            kind = CycleKind::RunTime;
        else if (roll < 13)
            kind = CycleKind::StoppedShort;
    }
    const ScenarioData& data = scenarioData(scenario_);
    const int target = pickTarget(rng_, kind, bands);
    const int returnMs = static_cast<int>(std::min<std::uint32_t>(getLe(committed_, Block::Ruecklaufzeit, 4), 5000));
    // Days since the first recorded day of the history: the pump wears from one to the next.
    const std::int64_t firstDay = clockBaseMs_ / SimMsPerDay - std::max(0, data.historyDays - 1);
    const std::int64_t day = std::clamp<std::int64_t>(naiveMs / SimMsPerDay - firstDay, 0, std::max(0, data.historyDays - 1));
    const double wear = data.wearPerDay * static_cast<double>(day);
    const Curve curve = makeCurve(rng_, target, kind == CycleKind::RunTime, returnMs, {data.riseMin, data.riseMax}, wear);

    std::uint8_t errors = 0, warnings = 0;
    if (kind == CycleKind::StoppedShort) {
        // Let go before switch-off: the tool sees nothing wrong and records no switch-off value.
    } else if (bands.valid()) {
        if (target < bands.red)
            errors |= ErrorRunTime;
        else if (target < bands.yellowFrom || target > bands.yellowTo)
            errors |= ErrorRedBand;
        else if (target < bands.greenFrom || target > bands.greenTo)
            warnings |= WarningYellowBand;
    }

    // Battery: drains a little with every cycle and sags under load.
    if (info_.BatteryMillivolts < SwapBatteryBelowMv)
        info_.BatteryMillivolts = ChargedBatteryMv;
    info_.BatteryMillivolts = static_cast<std::uint16_t>(info_.BatteryMillivolts - DrainPerCycleMv);
    const int sagMv = uniform(rng_, 500, 900);
    const int loadedMv = info_.BatteryMillivolts - sagMv;
    if (loadedMv < static_cast<int>(getLe(committed_, Block::TestUBattMin, 4)))
        errors |= ErrorUndervoltage;
    else if (loadedMv < static_cast<int>(getLe(committed_, Block::TestUBattWarnung, 4)))
        warnings |= WarningBatteryLow;
    // Chip temperature wanders with the work between 22 and 34 degrees.
    int temp = static_cast<std::int16_t>(info_.ChipTempRaw > 250 ? info_.ChipTempRaw - 512 : info_.ChipTempRaw);
    temp = std::clamp(temp + uniform(rng_, -1, 1), 22, 34);
    info_.ChipTempRaw = static_cast<std::uint16_t>(temp < 0 ? temp + 512 : temp);

    // The tool's counters wrap as 32-bit registers do.
    info_.CycleCount = static_cast<std::int32_t>(static_cast<std::uint32_t>(info_.CycleCount) + 1u);
    info_.MotorTimeMs = static_cast<std::int32_t>(static_cast<std::uint32_t>(info_.MotorTimeMs) +
                                                  static_cast<std::uint32_t>(curve.motorMs));
    if (!history) {
        if (info_.ServiceCount > 0)
            --info_.ServiceCount;
        info_.ErrorFlags = errors;
        info_.WarningFlags = static_cast<std::uint8_t>(warnings | (info_.WarningFlags & WarningService));
        updateServiceWarning();
    }

    const SimCivilTime t = simCivilFromMs(naiveMs);
    std::vector<std::uint8_t> f(Cycle::HeaderSize, 0);
    f[0] = Cycle::Signature0;
    f[1] = Cycle::Signature1;
    putBe(f, Cycle::FormatVersion, layout_ == 2 ? 1 : 2, 2);
    f[Cycle::Day] = static_cast<std::uint8_t>(t.day);
    f[Cycle::Month] = static_cast<std::uint8_t>(t.month);
    putBe(f, Cycle::Year, static_cast<std::uint32_t>(t.year), 2);
    f[Cycle::Hour] = static_cast<std::uint8_t>(t.hour);
    f[Cycle::Minute] = static_cast<std::uint8_t>(t.minute);
    f[Cycle::Second] = static_cast<std::uint8_t>(t.second);
    putBe(f, Cycle::CycleCounter, static_cast<std::uint32_t>(info_.CycleCount), 4);
    putBe(f, Cycle::MotorTimeMs, static_cast<std::uint32_t>(info_.MotorTimeMs), 4);
    f[Cycle::ErrorFlags] = errors;
    f[Cycle::WarningFlags] = warnings;
    f[Cycle::SampleIntervalMs] = Cycle::IntervalMs;
    f[Cycle::SwitchOffWorkValue] = kind == CycleKind::StoppedShort ? 0 : static_cast<std::uint8_t>(curve.switchOff);
    if (data.bandsInCycle) {
        f[Cycle::RedFrom] = static_cast<std::uint8_t>(bands.red);
        f[Cycle::YellowFrom] = static_cast<std::uint8_t>(bands.yellowFrom);
        f[Cycle::GreenFrom] = static_cast<std::uint8_t>(bands.greenFrom);
        f[Cycle::GreenTo] = static_cast<std::uint8_t>(bands.greenTo);
        f[Cycle::YellowTo] = static_cast<std::uint8_t>(bands.yellowTo);
    }
    putBe(f, Cycle::CurveSpan, static_cast<std::uint32_t>(curve.samples.size() * Cycle::IntervalMs), 4);
    putBe(f, Cycle::ChipTemp, info_.ChipTempRaw, 2);
    f[Cycle::BatteryVoltage10] = static_cast<std::uint8_t>(std::clamp(loadedMv / 100, 0, 255));
    // Older firmware (layout 2) does not measure the motor speed.
    f[Cycle::RevolutionTimeMs] = layout_ == 2 ? 0 : static_cast<std::uint8_t>(uniform(rng_, 6, 9));
    f.insert(f.end(), curve.samples.begin(), curve.samples.end());

    char name[24];
    std::snprintf(name, sizeof name, "%06d", static_cast<int>(info_.CycleCount));  // as the status page builds the path
    store_.files()[dayFolder(t) + '\\' + name] = std::move(f);
    store_.trim(SimStoreCapacity);
}

// Unit conversions and edit texts of the parameter block.
#include "params/ParameterConversions.h"

#include <QLocale>
#include <QRegularExpression>
#include <algorithm>
#include <cmath>

namespace {
// Accepted truncated range is [-2^31, 2^32). The upper end is exclusive because 4294967296 itself
// would not fit.
constexpr double Int32Min = -2147483648.0;
constexpr double UInt32End = 4294967296.0;

// Truncates toward zero and keeps the low 32 bits, for values in the signed or unsigned 32-bit range.
std::optional<std::uint32_t> truncTo32(double v)
{
    if (!std::isfinite(v))
        return std::nullopt;
    const double t = std::trunc(v);
    if (t < Int32Min || t >= UInt32End)
        return std::nullopt;
    // Goes through int64 so negatives wrap to two's complement: -1.0 becomes 0xFFFFFFFF. A
    // negative double cast straight to uint32 would be undefined.
    return static_cast<std::uint32_t>(static_cast<std::int64_t>(t));
}

// Keeps the low 8 bits of any accepted 32-bit integer: "300" gives 44, "-10" gives 246 (read as
// int8, -10). Unparsable text gives 0.
std::uint8_t low8(const QString& text) { return static_cast<std::uint8_t>(parseInteger32(text).value_or(0)); }
}  // namespace

// The square is computed in int. At most 255 × 255 = 65025, so it cannot overflow.
float PistonArea(std::uint8_t diameterMm)
{
    const int squared = diameterMm * diameterMm;
    return static_cast<float>(squared * PistonPi * 0.25);
}

// Multiplies bar by 0.1, the area and 0.001. For the same diameter, 1000 bar gives 0.1 × area.
float PressureToForce(std::uint32_t bar, std::uint8_t diameterMm)
{
    const double area = PistonArea(diameterMm);
    return static_cast<float>(bar * 0.1 * area * 0.001);
}

// Undoes PressureToForce, up to the float rounding of the area and the result.
float ForceToPressure(float kN, std::uint8_t diameterMm)
{
    const double area = PistonArea(diameterMm);
    // Without a piston there is no pressure to speak of; dividing would give inf or nan.
    if (area == 0.0)
        return 0.0f;
    return static_cast<float>(static_cast<double>(kN) * 10.0 / area * 1000.0);
}

// Rounds halves toward plus infinity: 2.5 becomes 3, but -2.5 becomes -2.
double RoundToDigits(double value, int digits)
{
    return std::floor(value * std::pow(10.0, digits) + 0.5) * std::pow(10.0, -digits);
}

std::optional<double> parseDecimal(const QString& text)
{
    // Rejects commas, empty text and a lone ".". So "1,5" fails here, which is why
    // withDecimalPoint runs first on the pressure edits.
    static const QRegularExpression number(QStringLiteral(R"(^\s*[+-]?(\d+\.?\d*|\.\d+)([eE][+-]?\d+)?\s*$)"));
    if (!number.match(text).hasMatch())
        return std::nullopt;
    bool ok = false;
    const double v = text.trimmed().toDouble(&ok);  // toDouble always reads "." as the separator
    // Catches overflowing input such as "1e400".
    if (!ok || !std::isfinite(v))
        return std::nullopt;
    return v;
}

std::optional<std::uint32_t> parseInteger32(const QString& text)
{
    static const QRegularExpression integer(QStringLiteral(R"(^\s*[+-]?\d+\s*$)"));
    if (!integer.match(text).hasMatch())
        return std::nullopt;
    bool ok = false;
    const qlonglong v = text.trimmed().toLongLong(&ok);
    // Accepts both signed and unsigned 32-bit spellings: "-1" and "4294967295" both give
    // 0xFFFFFFFF.
    if (!ok || v < -2147483648LL || v > 4294967295LL)
        return std::nullopt;
    return static_cast<std::uint32_t>(v);
}

// "1.5" gives 1500, and "2.0009" truncates to 2000. Negatives wrap: "-0.5" gives 4294966796.
std::optional<std::uint32_t> parseThousandths(const QString& text)
{
    const std::optional<double> v = parseDecimal(text);
    if (!v)
        return std::nullopt;
    return truncTo32(*v * 1000.0);
}

// Rounding to float before scaling can lose a millisecond: "0.7" becomes 0.699999988 and then 699
// ms. Invalid text gives 0.
std::uint32_t returnTimeTextToMs(const QString& text)
{
    const std::optional<double> v = parseDecimal(text);
    if (!v)
        return 0;
    const float seconds = static_cast<float>(*v);
    return truncTo32(static_cast<double>(seconds) * 1000.0).value_or(0);
}

// Like parseThousandths but refuses negative input instead of wrapping it.
std::optional<std::uint32_t> checkedThousandths(const QString& text)
{
    const std::optional<double> v = parseDecimal(text);
    if (!v || *v < 0.0)
        return std::nullopt;
    return truncTo32(*v * 1000.0);
}

std::optional<std::uint32_t> checkedReturnTimeMs(const QString& text)
{
    const std::optional<double> v = parseDecimal(text);
    if (!v || *v < 0.0)
        return std::nullopt;
    const float seconds = static_cast<float>(*v);
    return truncTo32(static_cast<double>(seconds) * 1000.0);
}

// Fails on negative force, diameter 0, or a truncated pressure above 65535. It never wraps the way
// forceTextToPressure does.
std::optional<std::uint16_t> checkedForceToPressure(const QString& text, std::uint8_t diameterMm)
{
    const std::optional<double> v = parseDecimal(text);
    if (!v || *v < 0.0 || diameterMm == 0)
        return std::nullopt;
    const double bar = std::trunc(static_cast<double>(ForceToPressure(static_cast<float>(*v), diameterMm)));
    if (!std::isfinite(bar) || bar > 65535.0)
        return std::nullopt;
    return static_cast<std::uint16_t>(bar);
}

DecimalRange forceRange(std::uint8_t diameterMm)
{
    // The largest whole kN whose pressure still fits: what the edit will show again afterwards.
    // Single precision on the way there and back: the neighbours of the estimate decide.
    const auto fits = [diameterMm](double f) { return checkedForceToPressure(QString::number(f, 'f', 0), diameterMm).has_value(); };
    // Starts at the force for the largest storable pressure. The float round trip may disagree by
    // a step either way, so the loops below settle it.
    double kN = std::floor(PressureToForce(65535, diameterMm));
    for (int step = 0; step < 64 && fits(kN + 1.0); ++step)
        kN += 1.0;
    // With diameter 0 nothing fits and the estimate is already 0, so the range comes out as "0" to
    // "0".
    while (kN > 0 && !fits(kN))
        kN -= 1.0;
    return {QStringLiteral("0"), QString::number(kN, 'f', 0)};
}

// Shows one decimal, so an edit round trip is lossy: 1234 shows as "1.2" and comes back as 1200.
QString thousandthsText(std::uint32_t value) { return QString::asprintf("%.1f", value * 0.001); }

// Replaces only the first comma. "1,000,5" keeps its second comma and then fails to parse.
QString withDecimalPoint(const QString& text)
{
    QString t = text;
    const qsizetype comma = t.indexOf(QLatin1Char(','));
    if (comma >= 0)
        t[comma] = QLatin1Char('.');
    return t;
}

QString pressureAsForceText(std::uint16_t bar, std::uint8_t diameterMm)
{
    if (diameterMm == 0)
        return PressureNotAvailable;
    // Whole kN. The shortest format prints "12" rather than "12.000000".
    const double kN = RoundToDigits(PressureToForce(bar, diameterMm), 0);
    return QString::number(kN, 'f', QLocale::FloatingPointShortest);
}

// Unlike checkedForceToPressure, this accepts negatives and wraps. A pressure of 70000.4 truncates
// to 70000, and its low 16 bits store 4464. Invalid text or diameter 0 yields 0.
std::uint16_t forceTextToPressure(const QString& text, std::uint8_t diameterMm)
{
    const std::optional<double> v = parseDecimal(text);
    if (!v)
        return 0;
    const float kN = static_cast<float>(*v);
    const double bar = ForceToPressure(kN, diameterMm);
    // Only the low 16 bits reach the field; a value too large to truncate at all stores 0.
    if (!std::isfinite(bar) || std::fabs(bar) >= 9.2e18)
        return 0;
    return static_cast<std::uint16_t>(static_cast<std::int64_t>(std::trunc(bar)) & 0xFFFF);
}

ParameterEdits parameterEditTexts(const ParameterBlock& b)
{
    ParameterEdits e;
    e.EditVarianteTxt = parameterText(b.Text);
    e.EditMaschNr = parameterText(b.MaschNr);
    e.EditTyp = parameterText(b.Typ);
    // Eight upper-case hex digits: 255 shows as "000000FF".
    e.Lblkennung = QString::asprintf("%08X", b.Kennung);
    e.EditRlz = thousandthsText(b.Ruecklaufzeit);
    e.EditMaxPz = thousandthsText(b.MaxPresszeit);
    e.EditMinUbattEinsch = thousandthsText(b.TestUBattMin);
    e.EditMinUbattWarnung = thousandthsText(b.TestUBattWarnung);
    e.EditServiceIntervall = QString::number(b.ServiceIntervall);
    // Shown unsigned, so -1 appears as "4294967295", which parseInteger32 accepts back as -1.
    e.EditStartGarantie = QString::number(static_cast<std::uint32_t>(b.StartGarantie));
    e.LblAwNomVal = QString::number(b.AwNomVal);
    e.LblAwKalVal = QString::number(b.AwKalVal);
    e.EditAwSprung = QString::number(b.AwSprung);
    e.EditMinAw = QString::number(b.MinAw);
    e.EditMinAwGelb = QString::number(b.MinAwGelb);
    e.EditMinAwGruen = QString::number(b.MinAwGruen);
    e.EditMaxAwGelb = QString::number(b.MaxAwGelb);
    e.EditMaxAwGruen = QString::number(b.MaxAwGruen);
    e.EditPwmBatt = QString::number(b.TestUBattPWM);
    e.EditRucklaufPwmStart = QString::number(b.RucklaufPwmStart);
    e.EditRucklaufPwmHold = QString::number(b.RucklaufPwmHold);
    e.EditMinTemp = QString::number(b.MinTemp);
    e.EditMaxTemp = QString::number(b.MaxTemp);
    e.EditAbschaltdruckMin = pressureAsForceText(b.AbschaltdruckMin, b.Kolbendurchmesser);
    e.EditAbschaltdruckMax = pressureAsForceText(b.AbschaltdruckMax, b.Kolbendurchmesser);
    // Layout 2 has no pressure sensor fields worth showing.
    if (b.LayoutVersion >= 3) {
        e.LblCntDs0bar = QString::number(b.CntDs0bar);
        e.LblCntDs1000bar = QString::number(b.CntDs1000bar);
    }
    e.EditKolbendurchmesser = QString::number(b.Kolbendurchmesser);
    return e;
}

QStringList takeParameterEdits(ParameterBlock& b, ParameterEdits& e)
{
    QStringList debug;
    // Flags is cleared on every take. No edit restores it.
    b.Flags = 0;

    setParameterText(b.Text, e.EditVarianteTxt);
    setParameterText(b.MaschNr, e.EditMaschNr);
    setParameterText(b.Typ, e.EditTyp);

    // Only these four thousandths fields report bad input, each as "name: text". The other numeric
    // edits fall to 0 silently.
    const auto thousandths = [&debug](const QString& text, const char* name) -> std::uint32_t {
        if (const auto v = parseThousandths(text))
            return *v;
        debug << QStringLiteral("%1: %2").arg(QLatin1String(name), text);
        return 0;
    };
    b.Ruecklaufzeit = thousandths(e.EditRlz, "EditRlz");
    b.MaxPresszeit = thousandths(e.EditMaxPz, "EditMaxPz");
    b.TestUBattWarnung = thousandths(e.EditMinUbattWarnung, "EditMinUbattWarnung");
    b.TestUBattMin = thousandths(e.EditMinUbattEinsch, "EditMinUbattEinsch");

    b.TestUBattPWM = low8(e.EditPwmBatt);
    b.RucklaufPwmStart = low8(e.EditRucklaufPwmStart);
    b.RucklaufPwmHold = low8(e.EditRucklaufPwmHold);
    b.ServiceIntervall = parseInteger32(e.EditServiceIntervall).value_or(0);
    b.StartGarantie = static_cast<std::int32_t>(parseInteger32(e.EditStartGarantie).value_or(0));
    b.AwSprung = low8(e.EditAwSprung);
    b.MinAw = low8(e.EditMinAw);
    b.MinAwGelb = low8(e.EditMinAwGelb);
    b.MinAwGruen = low8(e.EditMinAwGruen);
    b.MaxAwGruen = low8(e.EditMaxAwGruen);
    b.MaxAwGelb = low8(e.EditMaxAwGelb);
    b.MinTemp = static_cast<std::int8_t>(low8(e.EditMinTemp));
    b.MaxTemp = static_cast<std::int8_t>(low8(e.EditMaxTemp));

    // Pressures are converted with the diameter still in the block, before the edit overwrites it
    // below. With an old diameter of 0, both pressures keep their values and their edits are left
    // untouched.
    if (b.Kolbendurchmesser != 0) {
        e.EditAbschaltdruckMin = withDecimalPoint(e.EditAbschaltdruckMin);
        // The normalised text is written back into the edit, so the caller sees "." in place of
        // ",".
        b.AbschaltdruckMin = forceTextToPressure(e.EditAbschaltdruckMin, b.Kolbendurchmesser);
        e.EditAbschaltdruckMax = withDecimalPoint(e.EditAbschaltdruckMax);
        b.AbschaltdruckMax = forceTextToPressure(e.EditAbschaltdruckMax, b.Kolbendurchmesser);
    }

    // A new diameter affects only later conversions, not the pressures just taken.
    b.Kolbendurchmesser = low8(e.EditKolbendurchmesser);
    return debug;
}

void setSerialNumber(ParameterBlock& b, const QString& text)
{
    ParameterText fresh{};
    setParameterText(fresh, text, ParameterTextMaxChars);
    // Only the first 30 bytes are replaced. MaschNr bytes 30 and 31 keep their old values, whereas
    // setParameterText on the field itself would clear them.
    std::copy_n(fresh.begin(), ParameterTextMaxChars, b.MaschNr.begin());
}

// Axes are scaled to the data and the limits together so that a warning is always visible with the
// line that caused it.
#include "archive/TrendRenderer.h"

#include "texts/JudgementTexts.h"

#include <QPainter>
#include <QPainterPath>
#include <algorithm>
#include <cmath>

namespace {

// Rounds range/ticks up to the next 1, 2, 5 or 10 times a power of ten. For example, a range of 37
// over 5 ticks gives raw 7.4 at power 1, and so a step of 10.
double niceStep(double range, int ticks)
{
    const double raw = range / std::max(1, ticks);
    const double mag = std::pow(10.0, std::floor(std::log10(raw)));
    for (double m : {1.0, 2.0, 5.0, 10.0})
        if (raw <= m * mag)
            return m * mag;
    return 10 * mag;
}

// The title takes the top line. The plot leaves 60 px on the left for the value labels and a text
// line below for the dates.
void paintSeries(QPainter& p, const QRectF& area, const QString& title, const TrendSeries& s,
                 std::span<const TrendCycle> cycles, std::size_t cycleCount, std::uint32_t lang)
{
    const QFont base = p.font();
    QFont bold = base;
    bold.setBold(true);
    p.setFont(bold);
    p.setPen(Qt::black);
    const double titleHeight = p.fontMetrics().height() + 4;
    p.drawText(area.topLeft() + QPointF(0, p.fontMetrics().ascent()), title);
    p.setFont(base);
    const QFontMetricsF fm(base);
    const QRectF plot(area.left() + 60, area.top() + titleHeight, area.width() - 70, area.height() - titleHeight - fm.height() - 6);

    p.setPen(QPen(Qt::black, 1));
    p.setBrush(Qt::white);
    p.drawRect(plot);
    // An empty series keeps only its frame; the scaling below needs at least one point.
    if (s.points.empty())
        return;

    // The scale follows the bulk of the values and every EWMA, so that a single ten-second press
    // does not flatten the line that matters; values beyond it sit on the plot's edge.
    std::vector<double> values;
    values.reserve(s.points.size());
    double lo = s.points.front().ewma, hi = lo;
    for (const TrendPoint& pt : s.points) {
        values.push_back(pt.value);
        lo = std::min(lo, pt.ewma);
        hi = std::max(hi, pt.ewma);
    }
    std::sort(values.begin(), values.end());
    // These indices are about the 2nd and 98th percentile: with 200 values they are 4 and 195.
    // Below 50 values they are the first and the last, the whole range.
    lo = std::min(lo, values[values.size() / 50]);
    hi = std::max(hi, values[values.size() - 1 - values.size() / 50]);
    // A series without a reference has its reference and limits at 0, which would stretch the
    // scale down to zero.
    if (s.state != TrendState::NoReference) {
        lo = std::min(lo, s.lower);
        hi = std::max(hi, s.upper);
    }
    // A flat series is widened by 1 each way so y() never divides by zero, and niceStep gets a
    // range of at least 1.
    if (hi - lo < 1) {
        lo -= 1;
        hi += 1;
    }
    const double step = niceStep(hi - lo, 5);
    // The ends are moved out to whole steps. For example, 97.3 to 104.1 gives a step of 2 and a
    // scale of 96 to 106.
    lo = std::floor(lo / step) * step;
    hi = std::ceil(hi / step) * step;
    // Cycle index 0 sits on the left edge and cycleCount − 1 on the right, so gaps between a
    // series' points keep their place. A single cycle divides by 1.
    const double n = std::max<double>(1, cycleCount - 1);
    auto x = [&](std::size_t i) { return plot.left() + plot.width() * double(i) / n; };
    // Screen y grows downwards, so each value is measured up from the plot's bottom.
    auto y = [&](double v) { return plot.bottom() - plot.height() * (v - lo) / (hi - lo); };

    // Grid and value axis.
    p.setPen(QPen(QColor(210, 210, 210), 1));
    // Half a step of slack keeps the top line despite rounding in the repeated sum. Labels get one
    // decimal only when the step is below 1.
    for (double v = lo; v <= hi + step / 2; v += step) {
        p.drawLine(QPointF(plot.left(), y(v)), QPointF(plot.right(), y(v)));
        p.setPen(Qt::black);
        p.drawText(QRectF(area.left(), y(v) - fm.height() / 2, 55, fm.height()), Qt::AlignRight | Qt::AlignVCenter,
                   QString::number(v, 'f', step < 1 ? 1 : 0));
        p.setPen(QPen(QColor(210, 210, 210), 1));
    }
    // Cycle axis: the first and last recording date.
    p.setPen(Qt::black);
    // The dates come from the first and last entry of the whole cycle list, not from the series'
    // points.
    if (!cycles.empty()) {
        const QString first = cycles.front().recorded.toString(QStringLiteral("dd.MM.yyyy"));
        const QString last = cycles.back().recorded.toString(QStringLiteral("dd.MM.yyyy"));
        p.drawText(QPointF(plot.left(), plot.bottom() + fm.ascent() + 3), first);
        p.drawText(QPointF(plot.right() - fm.horizontalAdvance(last), plot.bottom() + fm.ascent() + 3), last);
    }

    p.save();
    // The clip reaches three pixels beyond the plot, more than the dots' radius of 2.2, so a dot
    // on the edge is drawn whole.
    p.setClipRect(plot.adjusted(-3, -3, 3, 3));
    p.setRenderHint(QPainter::Antialiasing, true);
    // Each cycle's value in its verdict's colour.
    p.setPen(Qt::NoPen);
    for (const TrendPoint& pt : s.points) {
        // An index beyond the cycles given is drawn gray instead of being read out of range.
        QColor c = pt.cycle < cycles.size() ? verdictColor(cycles[pt.cycle].verdict) : QColor(Qt::gray);
        c.setAlpha(150);
        p.setBrush(c);
        p.drawEllipse(QPointF(x(pt.cycle), std::clamp(y(pt.value), plot.top(), plot.bottom())), 2.2, 2.2);
    }
    if (s.state != TrendState::NoReference) {
        // The band ends at the last point taken in the reference loop; with no such point it has
        // no width.
        const double refStart = s.referenceEnd > 0 ? x(s.points[s.referenceEnd - 1].cycle) : plot.left();
        // The reference cycles under a light band.
        p.fillRect(QRectF(QPointF(plot.left(), plot.top()), QPointF(refStart, plot.bottom())), QColor(170, 255, 174, 60));
        p.setPen(QPen(QColor(0, 130, 50), 1.5, Qt::DashLine));
        p.drawLine(QPointF(plot.left(), y(s.reference)), QPointF(plot.right(), y(s.reference)));
        p.setPen(QPen(QColor(210, 30, 30), 1.5, Qt::DashLine));
        p.drawLine(QPointF(plot.left(), y(s.upper)), QPointF(plot.right(), y(s.upper)));
        p.drawLine(QPointF(plot.left(), y(s.lower)), QPointF(plot.right(), y(s.lower)));
        QPainterPath path;
        bool started = false;
        // The line starts at the last reference point, so it joins the flat reference level to the
        // first EWMA after it.
        for (std::size_t k = s.referenceEnd ? s.referenceEnd - 1 : 0; k < s.points.size(); ++k) {
            const QPointF pt(x(s.points[k].cycle), y(s.points[k].ewma));
            if (!started)
                path.moveTo(pt);
            else
                path.lineTo(pt);
            started = true;
        }
        p.setPen(QPen(QColor(0, 0, 128), 2.5));
        p.setBrush(Qt::NoBrush);
        p.drawPath(path);
    }
    p.restore();

    // These labels are drawn after restore, outside the clip. Only the upper limit is labelled.
    if (s.state != TrendState::NoReference) {
        p.setPen(QColor(0, 130, 50));
        p.drawText(QPointF(plot.left() + 4, y(s.reference) - 3), judgementText(lang, JudgementText::TrendReference) +
                                                                     QStringLiteral(" %1").arg(s.reference, 0, 'f', 1));
        p.setPen(QColor(210, 30, 30));
        const QString limit = judgementText(lang, JudgementText::TrendLimit) + QStringLiteral(" %1").arg(s.upper, 0, 'f', 1);
        p.drawText(QPointF(plot.right() - fm.horizontalAdvance(limit) - 4, y(s.upper) - 3), limit);
        p.setPen(QColor(0, 0, 128));
        // The last point's EWMA, centred at the top of the plot.
        const QString e = QStringLiteral("EWMA %1").arg(s.points.back().ewma, 0, 'f', 1);
        p.drawText(QPointF(plot.left() + (plot.width() - fm.horizontalAdvance(e)) / 2, plot.top() + fm.ascent() + 2), e);
    }
}

}  // namespace

void paintTrendChart(QPainter& p, const QRectF& rect, const TrendChartInput& in)
{
    const std::uint32_t lang = in.languageIndex;
    // The whole rect is whitened first, so a missing trend leaves a white area.
    p.fillRect(rect, Qt::white);
    if (!in.trend)
        return;
    const ToolTrend& t = *in.trend;
    QFont heading = p.font();
    // The painter's font may be sized in pixels (then its point size reads -1).
    if (heading.pointSizeF() > 0)
        heading.setPointSizeF(heading.pointSizeF() * 1.3);
    else if (heading.pixelSize() > 0)
        heading.setPixelSize(qRound(heading.pixelSize() * 1.3));
    heading.setBold(true);
    const QFont base = p.font();
    p.setFont(heading);
    p.setPen(Qt::black);
    double top = rect.top() + QFontMetricsF(heading).ascent() + 4;
    p.drawText(QPointF(rect.left() + 8, top), judgementText(lang, JudgementText::TrendHeading).arg(in.serial));
    top += 6;
    p.setFont(base);
    const QFontMetricsF fm(base);
    // Each warning is drawn in red after a warning sign. With no warnings, a single green
    // within-limits line takes their place.
    const QStringList warnings = trendWarnings(t, lang);
    QFont warnFont = base;
    warnFont.setBold(true);
    p.setFont(warnFont);
    for (const QString& w : warnings) {
        top += fm.height() + 2;
        p.setPen(QColor(210, 30, 30));
        p.drawText(QPointF(rect.left() + 8, top), QStringLiteral("\u26A0 ") + w);
    }
    if (warnings.isEmpty()) {
        top += fm.height() + 2;
        p.setPen(QColor(0, 130, 50));
        p.drawText(QPointF(rect.left() + 8, top), judgementText(lang, JudgementText::TrendWithin));
    }
    p.setFont(base);
    top += fm.height() / 2 + 6;
    // The rest is split into two panels with 8 px between and below them: the second is 8 px lower
    // and 8 px shorter, so top + 2h reaches rect.bottom() − 8. For example, a height of 640 with
    // top at 60 gives h = 286.
    const double h = (rect.bottom() - top - 8) / 2;
    const QRectF first(rect.left() + 8, top, rect.width() - 16, h);
    const QRectF second(rect.left() + 8, top + h + 8, rect.width() - 16, h - 8);
    paintSeries(p, first, judgementText(lang, JudgementText::TrendRiseTitle), t.rise, in.cycles, in.cycles.size(), lang);
    paintSeries(p, second, judgementText(lang, JudgementText::TrendRevolutionTitle), t.revolution, in.cycles,
                in.cycles.size(), lang);
}

QImage renderTrendChart(const TrendChartInput& input, QSize size)
{
    QImage image(size, QImage::Format_RGB32);
    image.fill(Qt::white);
    QPainter p(&image);
    p.setRenderHint(QPainter::TextAntialiasing, true);
    // A font sized in pixels makes the text follow the image size. paintTrendChart then scales its
    // heading through the pixel branch.
    QFont f(QStringLiteral("Liberation Sans"));
    f.setPixelSize(13);
    p.setFont(f);
    paintTrendChart(p, QRectF(QPointF(0, 0), QSizeF(size)), input);
    return image;
}

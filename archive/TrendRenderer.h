// The trend chart of a tool drawn with QPainter into an image: one panel per figure with each
// cycle's value as a dot in its verdict's colour, the EWMA as a line, the reference and its
// limits, and the warnings above. No chart library: the archive page and the report share it.
#pragma once

#include "archive/Trend.h"

#include <QImage>
#include <QSize>
#include <QString>
#include <span>

struct TrendChartInput {
    QString serial;
    const ToolTrend* trend = nullptr;
    std::span<const TrendCycle> cycles;  // the cycles the trend was computed from (verdict colours)
    std::uint32_t languageIndex = 0;
};

QImage renderTrendChart(const TrendChartInput& input, QSize size = QSize(1000, 640));
// Draws into painter within rect (used by the report page and by renderTrendChart).
class QPainter;
void paintTrendChart(QPainter& painter, const QRectF& rect, const TrendChartInput& input);

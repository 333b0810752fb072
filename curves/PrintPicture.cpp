// Layout of the print picture.
#include "curves/PrintPicture.h"

#include <QFontMetrics>
#include <QPainter>
#include <algorithm>
#include <cstring>

namespace {
constexpr int CaptionX = 30;
constexpr int ValueX = 250;
constexpr int TitleY = 5;
constexpr int FirstRowY = 50;
constexpr int RowStep = 15;
constexpr int CommentY = 600;

// Text with its top-left corner at (x, y), as the original canvas positions it.
void writeAt(QPainter& p, int x, int y, const QString& text)
{
    // drawText places the baseline at its y, so the ascent is added to put the text's top at y: an
    // ascent of 10 at y 50 gives baseline 60.
    p.drawText(x, y + QFontMetrics(p.font()).ascent(), text);
}
}  // namespace

QStringList memoLines(const QString& text)
{
    if (text.isEmpty())
        return {};
    QStringList lines = text.split(QLatin1Char('\n'));
    // "a\nb\n" counts two lines, a lone "\n" one empty line, and an empty text none.
    if (lines.size() > 1 && lines.back().isEmpty())
        lines.removeLast();
    return lines;
}

TextChange textChange(const QString& before, const QString& after)
{
    const qsizetype shorter = std::min(before.size(), after.size());
    qsizetype prefix = 0;
    // Common prefix: for before "abc" and after "abXc" it ends at 2.
    while (prefix < shorter && before[prefix] == after[prefix])
        ++prefix;
    qsizetype suffix = 0;
    // The suffix is bounded by shorter minus prefix, so it never overlaps the prefix; in the
    // example it is 1, giving start 2, removed 0, inserted 1.
    while (suffix < shorter - prefix && before[before.size() - 1 - suffix] == after[after.size() - 1 - suffix])
        ++suffix;
    return {prefix, before.size() - prefix - suffix, after.size() - prefix - suffix};
}

qsizetype insertionThatFits(const QString& after, const TextChange& change, int maxLines)
{
    const auto linesWith = [&](qsizetype kept) {
        // The text with only the first kept characters of the insertion and everything after the
        // insertion unchanged.
        const QString text = after.left(change.start + kept) + after.mid(change.start + change.inserted);
        return memoLines(text).size();
    };
    if (linesWith(change.inserted) <= maxLines)
        return change.inserted;
    // Even without the insertion, the text around it is too long.
    if (linesWith(0) > maxLines)
        return -1;
    // More of the insertion never means fewer lines: the longest prefix that fits is found by halving.
    qsizetype fits = 0, tooMany = change.inserted;
    // Invariant: fits keeps within maxLines and tooMany does not; the loop stops when they are
    // adjacent.
    while (tooMany - fits > 1) {
        const qsizetype mid = fits + (tooMany - fits) / 2;
        (linesWith(mid) <= maxLines ? fits : tooMany) = mid;
    }
    return fits;
}

QFont printFont(int points, bool bold)
{
    QFont f(QStringLiteral("Liberation Sans"));
    // Points are turned into pixels at 96 dpi with integer division: (8*96+36)/72 gives 11, and
    // (16*96+36)/72 gives 21.
    f.setPixelSize((points * 96 + 36) / 72);
    f.setBold(bold);
    return f;
}

QImage resizedKeeping(const QImage& image, QSize size)
{
    QImage out(size, QImage::Format_RGB32);
    const QImage src = image.format() == QImage::Format_RGB32 ? image : image.convertToFormat(QImage::Format_RGB32);
    // Only the part both images share is copied; a null source copies nothing and comes out all
    // white.
    const int rows = src.isNull() ? 0 : std::min(src.height(), size.height());
    const int cols = src.isNull() ? 0 : std::min(src.width(), size.width());
    for (int y = 0; y < size.height(); ++y) {
        auto* line = reinterpret_cast<QRgb*>(out.scanLine(y));
        int x = 0;
        if (y < rows) {
            // Each RGB32 pixel is one QRgb, so the shared left part of a row is copied as a block
            // and the rest of the row is filled with white.
            std::memcpy(line, src.constScanLine(y), static_cast<std::size_t>(cols) * sizeof(QRgb));
            x = cols;
        }
        std::fill(line + x, line + size.width(), qRgb(255, 255, 255));
    }
    return out;
}

void BuildPrintPicture(QImage& image, const ChartSnapshot& s, const QStringList& commentLines)
{
    // The upper 550 rows keep the chart; the rows below are new and white.
    image = resizedKeeping(image, PrintPictureSize);
    QPainter p(&image);
    p.setRenderHint(QPainter::TextAntialiasing, true);
    // Rows 550 to 749 are cleared, whatever the resized image held there.
    p.fillRect(QRect(0, PrintChartSize.height(), PrintPictureSize.width(),
                     PrintPictureSize.height() - PrintChartSize.height()),
               Qt::white);
    p.setPen(Qt::black);

    p.setFont(printFont(16, true));
    writeAt(p, CaptionX, TitleY, s.get(ChartSnapshot::Title));

    const QFont caption = printFont(8, true);
    const QFont value = printFont(8, false);
    int y = FirstRowY;
    // Caption and value rows start at y 50 and are 15 pixels apart.
    for (int row = 0; row < ChartSnapshot::RowCount; ++row, y += RowStep) {
        p.setFont(caption);
        writeAt(p, CaptionX, y, s.get(ChartSnapshot::rowCaption(row)));
        p.setFont(value);
        writeAt(p, ValueX, y, s.get(ChartSnapshot::rowValue(row)));
    }

    y = CommentY;
    p.setFont(caption);
    writeAt(p, CaptionX, y, s.get(ChartSnapshot::CommentCaption));
    p.setFont(value);
    // The first comment line shares the caption's row at y 600; each further line is 15 pixels
    // lower.
    for (const QString& line : commentLines) {
        writeAt(p, ValueX, y, line);
        y += RowStep;
    }
}

// Running a report over its data set and laying the bands out on pages.
#include "report/Report.h"

namespace report {

namespace {
// Template measures are rounded to 1/100 unit: thirteen bands that fill a page exactly may add up
// to a few hundredths more than the page holds, and must still fit.
constexpr double FitTolerance = 0.1;
}  // namespace

Report::Report(ReportTemplate t) : template_(std::move(t))
{
    dataSet_.name = template_.dataSet;
}

QString Report::evaluate(const QString& text, const std::function<QString(const QString&)>& lookup)
{
    QString out;
    qsizetype i = 0;
    while (i < text.size()) {
        const qsizetype open = text.indexOf(QLatin1Char('['), i);
        if (open < 0)
            break;
        const qsizetype close = text.indexOf(QLatin1Char(']'), open + 1);
        if (close < 0)
            break;
        out += QStringView(text).mid(i, open - i);
        out += lookup(text.mid(open + 1, close - open - 1));
        i = close + 1;
    }
    out += QStringView(text).mid(i);
    return out;
}

void Report::printBand(const Band& band, double top, int page, PreparedPage& out, const QDateTime& now)
{
    const QPointF origin = template_.printableRect().topLeft() + QPointF(0.0, top);
    out.bands.push_back({band.kind, record_, top});
    const auto lookup = [&](const QString& name) -> QString {
        if (name.compare(QLatin1String("Date"), Qt::CaseInsensitive) == 0)
            return now.date().toString(QStringLiteral("dd.MM.yyyy"));
        if (name.compare(QLatin1String("Time"), Qt::CaseInsensitive) == 0)
            return now.time().toString(QStringLiteral("hh:mm:ss"));
        if (name.compare(QLatin1String("Page"), Qt::CaseInsensitive) == 0)
            return QString::number(page);
        return getValue_ ? getValue_(name) : QString();
    };
    for (const ReportObject& o : band.objects) {
        PlacedObject placed{o};
        ReportObject& obj = placed.object;
        if (beforePrint_)
            beforePrint_(obj);
        if (obj.kind == ObjectKind::Text) {
            obj.text = evaluate(o.text, lookup);
        } else if (obj.autoSize && !obj.picture.isNull()) {
            // Pictures are drawn one image pixel per 1/96 inch.
            obj.geometry.setSize(obj.picture.size());
        }
        obj.geometry.translate(origin);
        out.objects.push_back(std::move(placed));
    }
}

int Report::run(int pass, const QDateTime& now, int pageCount, const PageSink& sink)
{
    pass_ = pass;
    record_ = 0;
    const Band* title = template_.band(BandKind::ReportTitle);
    const Band* footer = template_.band(BandKind::PageFooter);
    const Band* data = template_.band(BandKind::MasterData);
    const double pageHeight = template_.printableRect().height();
    const double footerTop = footer ? pageHeight - footer->height : pageHeight;

    // Only the page being filled is held: a finished one goes to the sink and is forgotten.
    PreparedPage page;
    int pageNumber = 1;
    double y = 0.0;
    const auto endPage = [&] {
        if (footer)
            printBand(*footer, footerTop, pageNumber, page, now);
        const bool go = !sink || sink(page, pageNumber - 1, pageCount);
        page = PreparedPage();
        return go;
    };
    if (title) {
        printBand(*title, y, 1, page, now);
        y += title->height;
    }
    const int records = data ? std::max(0, dataSet_.recordCount) : 0;
    for (int r = 0; r < records; ++r) {
        if (progress_ && !progress_(pass, r, records))
            return -1;
        record_ = r;
        // A band that does not fit starts the next page, unless the page is still empty: a band
        // taller than a whole page is printed all the same (the loader refuses such templates).
        if (y > 0.0 && y + data->height > footerTop + FitTolerance) {
            if (!endPage())
                return -1;
            ++pageNumber;
            y = 0.0;
        }
        printBand(*data, y, pageNumber, page, now);
        y += data->height;
    }
    if (!endPage())
        return -1;
    return pageNumber;
}

bool Report::prepare(const QDateTime& now, const PageSink& sink)
{
    // The first pass only finds the pages; the program's callbacks run in both, as they always have.
    const int pages = run(1, now, 0, {});
    const bool ok = pages > 0 && run(2, now, pages, sink) == pages;
    pass_ = 0;
    return ok;
}

PreparedReport Report::prepare(const QDateTime& now)
{
    PreparedReport result;
    result.pageSize = template_.pageSize();
    if (!prepare(now, [&result](const PreparedPage& page, int, int) {
            result.pages.push_back(page);
            return true;
        }))
        result.pages.clear();
    return result;
}

PageStream Report::stream(const QDateTime& now)
{
    return {template_.pageSize(), [this, now](const PageSink& sink) { return prepare(now, sink); }};
}

PageStream pageStream(const PreparedReport& report)
{
    return {report.pageSize, [&report](const PageSink& sink) {
                for (int i = 0; i < report.pageCount(); ++i)
                    if (!sink(report.pages[static_cast<std::size_t>(i)], i, report.pageCount()))
                        return false;
                return true;
            }};
}

}  // namespace report

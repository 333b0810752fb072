// The one drawing routine of the report engine and the outputs built on it.
#include "report/ReportRenderer.h"

#include <QBuffer>
#include <QIODevice>
#include <QFileInfo>
#include <QPageLayout>
#include <QPageSize>
#include <QPainter>
#include <QPdfWriter>
#include <QPrinter>

#include <algorithm>
#include <cctype>
#include <cstdlib>

namespace report {

namespace {
// Text stands this far inside its object's edges, as report memos have always placed it.
constexpr double TextGapX = 2.0;
// Both gaps are in 1/96 inch on each side, so a text area is 4 units narrower and 2 units lower
// than its object.
constexpr double TextGapY = 1.0;
// Arial's metric twin on systems that lack Arial itself.
const QString ArialStandIn = QStringLiteral("Liberation Sans");

// The size is set in pixels, which under drawPage's scale means 1/96-inch page units at any device
// resolution.
QFont objectFont(const ReportObject& o)
{
    QFont f;
    f.setFamilies({o.fontFamily, ArialStandIn});
    f.setPixelSize(o.fontPixels);
    f.setBold(o.bold);
    f.setUnderline(o.underline);
    // Positions must not depend on the device's hinting.
    f.setHintingPreference(QFont::PreferNoHinting);
    return f;
}

// Word wrap is always on. Each enum value maps to exactly one Qt flag, so a new HAlign or VAlign
// value adds no flag until it gets a case here.
int alignmentFlags(const ReportObject& o)
{
    int flags = Qt::TextWordWrap;
    switch (o.hAlign) {
    case HAlign::Left: flags |= Qt::AlignLeft; break;
    case HAlign::Center: flags |= Qt::AlignHCenter; break;
    case HAlign::Right: flags |= Qt::AlignRight; break;
    }
    switch (o.vAlign) {
    case VAlign::Top: flags |= Qt::AlignTop; break;
    case VAlign::Center: flags |= Qt::AlignVCenter; break;
    case VAlign::Bottom: flags |= Qt::AlignBottom; break;
    }
    return flags;
}

// Drawing order is background, then clipped text, then frame lines, so a frame shows over a filled
// background. IntersectClip keeps any clip the caller set.
void drawText(QPainter& p, const ReportObject& o)
{
    const QRectF r = o.geometry;
    if (o.background.isValid())
        p.fillRect(r, o.background);
    if (!o.text.isEmpty()) {
        p.save();
        p.setClipRect(r, Qt::IntersectClip);
        p.setFont(objectFont(o));
        p.setPen(o.colour);
        p.drawText(r.adjusted(TextGapX, TextGapY, -TextGapX, -TextGapY), alignmentFlags(o), o.text);
        p.restore();
    }
    if (o.frameTop || o.frameBottom) {
        QPen pen(Qt::black, o.frameWidth);
        // Flat caps end each frame line exactly at the object's left and right edges instead of
        // half a pen width beyond them.
        pen.setCapStyle(Qt::FlatCap);
        p.setPen(pen);
        if (o.frameTop)
            p.drawLine(r.topLeft(), r.topRight());
        if (o.frameBottom)
            p.drawLine(r.bottomLeft(), r.bottomRight());
    }
}

// Stretched or auto-sized pictures fill the geometry; for autoSize, printBand already set that
// geometry to the picture size, so the picture is drawn 1:1. Any other picture is drawn at one
// pixel per unit from the top-left and cut to the object.
void drawPicture(QPainter& p, const ReportObject& o)
{
    if (o.picture.isNull())
        return;
    const QRectF r = o.geometry;
    if (o.stretch || o.autoSize) {
        p.drawImage(r, o.picture);
        return;
    }
    p.save();
    p.setClipRect(r, Qt::IntersectClip);
    p.drawImage(QRectF(r.topLeft(), QSizeF(o.picture.size())), o.picture);
    p.restore();
}

// This escapes &, <, > and quotes, so a title cannot break the XMP element it is placed in.
QString xmlEscaped(const QString& s)
{
    return s.toHtmlEscaped();
}
}  // namespace

// The scale maps 1/96-inch units to device dots; at 300 dpi one unit becomes 3.125 dots. save and
// restore leave the painter as the caller had it, so pages can be drawn in turn on one painter.
void drawPage(QPainter& painter, const PreparedPage& page, double dpi)
{
    painter.save();
    painter.scale(dpi / 96.0, dpi / 96.0);
    // Pictures are measured data: no smoothing and no lossy recompression in a PDF.
    painter.setRenderHint(QPainter::LosslessImageRendering, true);
    painter.setRenderHint(QPainter::SmoothPixmapTransform, false);
    painter.setRenderHint(QPainter::TextAntialiasing, true);
    // Every object that is not text goes to drawPicture.
    for (const PlacedObject& placed : page.objects) {
        if (placed.object.kind == ObjectKind::Text)
            drawText(painter, placed.object);
        else
            drawPicture(painter, placed.object);
    }
    painter.restore();
}

QImage pageImage(const PreparedPage& page, QSizeF pageSize, int dpi)
{
    // The page size is rounded to whole pixels; a width of 793.7 units at 96 dpi gives 794.
    const QSize size(qRound(pageSize.width() * dpi / 96.0), qRound(pageSize.height() * dpi / 96.0));
    QImage image(size, QImage::Format_RGB32);
    // 96 dpi gives 3780 dots per metre, which encodeJpeg turns back into 96 for the JFIF density.
    image.setDotsPerMeterX(qRound(dpi / 0.0254));
    image.setDotsPerMeterY(qRound(dpi / 0.0254));
    // The white fill matters because a new RGB32 image starts out with undefined pixels.
    image.fill(Qt::white);
    QPainter p(&image);
    drawPage(p, page, dpi);
    return image;
}

QImage pageImage(const PreparedReport& report, int pageIndex, int dpi)
{
    if (pageIndex < 0 || pageIndex >= report.pageCount())
        return {};
    return pageImage(report.pages[static_cast<std::size_t>(pageIndex)], report.pageSize, dpi);
}

QByteArray xmpMetadata(const PdfExportSettings& s)
{
    // Converting to a fixed offset equal to its own offset makes the ISO string end in that
    // numeric offset.
    const QString created = s.created.toOffsetFromUtc(s.created.offsetFromUtc()).toString(Qt::ISODate);
    // The packet's byte-order mark is the one character U+FEFF, which UTF-8 writes as EF BB BF.
    const QString xmp = QStringLiteral(
        "<?xpacket begin=\"%6\" id=\"W5M0MpCehiHzreSzNTczkc9d\"?>\n"
        "<x:xmpmeta xmlns:x=\"adobe:ns:meta/\">\n"
        " <rdf:RDF xmlns:rdf=\"http://www.w3.org/1999/02/22-rdf-syntax-ns#\">\n"
        "  <rdf:Description rdf:about=\"\" xmlns:dc=\"http://purl.org/dc/elements/1.1/\""
        " xmlns:pdf=\"http://ns.adobe.com/pdf/1.3/\" xmlns:xmp=\"http://ns.adobe.com/xap/1.0/\">\n"
        "   <dc:title><rdf:Alt><rdf:li xml:lang=\"x-default\">%1</rdf:li></rdf:Alt></dc:title>\n"
        "   <dc:creator><rdf:Seq><rdf:li>%2</rdf:li></rdf:Seq></dc:creator>\n"
        "   <dc:description><rdf:Alt><rdf:li xml:lang=\"x-default\">%3</rdf:li></rdf:Alt></dc:description>\n"
        "   <pdf:Producer>%4</pdf:Producer>\n"
        "   <xmp:CreatorTool>%4</xmp:CreatorTool>\n"
        "   <xmp:CreateDate>%5</xmp:CreateDate>\n"
        "  </rdf:Description>\n"
        " </rdf:RDF>\n"
        "</x:xmpmeta>\n"
        "<?xpacket end=\"w\"?>")
                            .arg(xmlEscaped(s.title), xmlEscaped(s.author), xmlEscaped(s.subject),
                                 xmlEscaped(s.creator), created, QString(QChar(0xFEFF)));
    // Producer and CreatorTool both carry the creator, just as the Info dictionary written by
    // pdfSettingsUpdate does.
    return xmp.toUtf8();
}

namespace {
// A PDF text string that holds any character: UTF-16BE with its byte-order mark, in hex.
QByteArray pdfText(const QString& s)
{
    // Each UTF-16 code unit becomes four upper-case hex digits, so "Ä" gives <FEFF00C4>. A
    // surrogate pair gives two groups, as UTF-16BE writes it.
    QByteArray out = "<FEFF";
    for (const QChar c : s)
        out += QByteArray::number(c.unicode(), 16).rightJustified(4, '0').toUpper();
    return out + '>';
}

QByteArray pdfDate(const QDateTime& t)
{
    // An offset of 7200 s gives 120 minutes and "+02'00'"; -18000 s gives "-05'00'". The clock
    // time itself is the one t carries.
    const int offset = t.offsetFromUtc();
    const int minutes = std::abs(offset) / 60;
    return "(D:" + t.toString(QStringLiteral("yyyyMMddHHmmss")).toLatin1() + (offset < 0 ? '-' : '+') +
           QByteArray::number(minutes / 60).rightJustified(2, '0') + '\'' +
           QByteArray::number(minutes % 60).rightJustified(2, '0') + "')";
}

// The number after key in a dictionary ("/Size 12" gives 12; "/Root 1 0 R" gives 1); -1 if absent.
qint64 numberAfter(QByteArrayView dict, QByteArrayView key)
{
    qsizetype at = 0;
    // After a false match, at already points past the key, so the search goes on from there.
    while ((at = dict.indexOf(key, at)) >= 0) {
        at += key.size();
        // "/Root" must not match "/RootX".
        if (at < dict.size() && (std::isalnum(static_cast<unsigned char>(dict[at])) != 0))
            continue;
        while (at < dict.size() && std::isspace(static_cast<unsigned char>(dict[at])) != 0)
            ++at;
        qsizetype end = at;
        while (end < dict.size() && std::isdigit(static_cast<unsigned char>(dict[end])) != 0)
            ++end;
        // A key followed by no digits gives -1 and is not searched for again. More than 15 digits
        // are refused so that toLongLong cannot overflow.
        if (end == at || end - at > 15)
            return -1;
        return dict.sliced(at, end - at).toLongLong();
    }
    return -1;
}

// The dictionary "<< ... >>" that starts at or after from, nested dictionaries included.
std::optional<QByteArrayView> dictionaryAt(QByteArrayView text, qsizetype from)
{
    // The count starts at the first "<<" and each pair consumes both characters. The result is
    // nullopt when the closing ">>" lies beyond text, for example a catalog cut off at the end of
    // head.
    const qsizetype open = text.indexOf("<<", from);
    if (open < 0)
        return std::nullopt;
    int depth = 0;
    for (qsizetype i = open; i + 1 < text.size(); ++i) {
        if (text[i] == '<' && text[i + 1] == '<') {
            ++depth;
            ++i;
        } else if (text[i] == '>' && text[i + 1] == '>') {
            ++i;
            if (--depth == 0)
                return text.sliced(open, i + 1 - open);
        }
    }
    return std::nullopt;
}

// Writes what QPdfWriter produces on to a sink, keeping the document's beginning and end for the
// settings update.
class PdfCapture final : public QIODevice {
public:
    // Head holds the first 64 KiB, where the catalog is searched for. Tail holds the last 4 KiB,
    // where the trailer and startxref are searched for.
    static constexpr qsizetype HeadBytes = 64 * 1024;
    static constexpr qsizetype TailBytes = 4 * 1024;

    explicit PdfCapture(QIODevice& out) : out_(out) { open(QIODevice::WriteOnly); }
    QByteArray head, tail;
    qint64 size = 0;
    bool failed = false;

protected:
    qint64 readData(char*, qint64) override { return -1; }
    // After one failed write to out, every later write fails too, so failed records a broken
    // document even if QPdfWriter ignores the return value.
    qint64 writeData(const char* data, qint64 len) override
    {
        if (failed || out_.write(data, len) != len) {
            failed = true;
            return -1;
        }
        size += len;
        const QByteArrayView bytes(data, len);
        if (head.size() < HeadBytes)
            head += bytes.first(std::min<qsizetype>(len, HeadBytes - head.size()));
        // Tail stays at most 4096 bytes: with 4000 held and 200 written, it grows to 4200 and its
        // first 104 bytes are dropped.
        tail += bytes.last(std::min<qsizetype>(len, TailBytes));
        if (tail.size() > TailBytes)
            tail.remove(0, tail.size() - TailBytes);
        return len;
    }

private:
    QIODevice& out_;
};
}  // namespace

// Builds an incremental update to append after the existing bytes. It holds new versions of the
// catalog and the Info object, an xref for those alone, and a trailer whose /Prev points to the
// old xref, so readers take the new objects over the old.
std::optional<QByteArray> pdfSettingsUpdate(QByteArrayView head, QByteArrayView tail, qint64 size,
                                            const PdfExportSettings& s)
{
    const qsizetype trailerAt = tail.lastIndexOf("trailer");
    const qsizetype startxrefAt = tail.lastIndexOf("startxref");
    // The last startxref must come after the last trailer in the tail.
    if (trailerAt < 0 || startxrefAt < trailerAt)
        return std::nullopt;
    const std::optional<QByteArrayView> trailer = dictionaryAt(tail, trailerAt);
    const QByteArrayView afterStartxref = tail.sliced(startxrefAt + 9).trimmed();
    qsizetype digits = 0;
    while (digits < afterStartxref.size() && std::isdigit(static_cast<unsigned char>(afterStartxref[digits])) != 0)
        ++digits;
    if (!trailer || digits == 0 || digits > 15)
        return std::nullopt;
    const qint64 previousXref = afterStartxref.first(digits).toLongLong();
    const qint64 objects = numberAfter(*trailer, "/Size");
    const qint64 root = numberAfter(*trailer, "/Root");
    qint64 info = numberAfter(*trailer, "/Info");
    // Root must name an object below /Size, and the previous xref must lie inside the document
    // written so far.
    if (objects <= 0 || root <= 0 || root >= objects || previousXref <= 0 || previousXref >= size)
        return std::nullopt;

    // The catalog as QPdfWriter wrote it, near the beginning.
    const QByteArray objectStart = QByteArray::number(root) + " 0 obj";
    qsizetype catalogAt = -1;
    for (qsizetype at = 0; (at = head.indexOf(objectStart, at)) >= 0; at += objectStart.size()) {
        // Only a match at a line start counts, so "11 0 obj" is not taken for root 1.
        if (at == 0 || head[at - 1] == '\n' || head[at - 1] == '\r') {
            catalogAt = at;
            break;
        }
    }
    if (catalogAt < 0)
        return std::nullopt;
    const std::optional<QByteArrayView> catalog = dictionaryAt(head, catalogAt);
    // A catalog that already has ViewerPreferences is refused, because appending another set would
    // repeat the key.
    if (!catalog || !catalog->contains("/Catalog") || catalog->contains("/ViewerPreferences"))
        return std::nullopt;

    QByteArray update = "\n";
    qint64 newObjects = objects;
    // Without /Info in the trailer, the new Info object takes the old /Size as its number, and
    // /Size grows by one.
    if (info <= 0)
        info = newObjects++;
    struct Entry {
        qint64 number, offset;
    };
    std::vector<Entry> entries;
    // Offsets count from the start of the whole file. The update begins with a newline, so the
    // first object starts at size + 1.
    const auto object = [&](qint64 number, const QByteArray& body) {
        entries.push_back({number, size + update.size()});
        update += QByteArray::number(number) + " 0 obj\n" + body + "\nendobj\n";
    };
    // Nothing hidden, nothing fitted or centred, and no scaling when printing.
    object(root, catalog->first(catalog->size() - 2).toByteArray() +
                     "/ViewerPreferences << /HideToolbar false /HideMenubar false /HideWindowUI false"
                     " /FitWindow false /CenterWindow false /PrintScaling /None >>\n/PageMode /UseNone\n>>");
    object(info, "<<\n/Title " + pdfText(s.title) + "\n/Author " + pdfText(s.author) + "\n/Subject " +
                     pdfText(s.subject) + "\n/Creator " + pdfText(s.creator) + "\n/Producer " + pdfText(s.creator) +
                     "\n/CreationDate " + pdfDate(s.created) + "\n>>");
    // Each entry is its own one-object xref subsection, written in ascending object number.
    std::sort(entries.begin(), entries.end(), [](const Entry& a, const Entry& b) { return a.number < b.number; });
    const qint64 xrefAt = size + update.size();
    update += "xref\n";
    // Each entry line is exactly 20 bytes: a 10-digit offset, space, a 5-digit generation, space,
    // "n", space, newline.
    for (const Entry& e : entries)
        update += QByteArray::number(e.number) + " 1\n" + QByteArray::number(e.offset).rightJustified(10, '0') +
                  " 00000 n \n";
    // The /Info reference is written even when the original trailer had none, since a number was
    // allotted above.
    update += "trailer\n<<\n/Size " + QByteArray::number(newObjects) + "\n/Root " + QByteArray::number(root) +
              " 0 R\n/Info " + QByteArray::number(info) + " 0 R\n/Prev " + QByteArray::number(previousXref) +
              "\n>>\nstartxref\n" + QByteArray::number(xrefAt) + "\n%%EOF\n";
    return update;
}

// The writer is scoped so that its destructor finishes the document into capture before head and
// tail are read. Only then is the update appended. A progress call that returns false stops the
// page run and makes this return false.
bool writePdf(QIODevice& out, const PageStream& pages, const PdfExportSettings& settings, const PageProgress& progress)
{
    PdfCapture capture(out);
    {
        QPdfWriter writer(&capture);
        writer.setResolution(PdfResolution);
        writer.setTitle(settings.title);
        writer.setCreator(settings.creator);
        writer.setDocumentXmpMetadata(xmpMetadata(settings));
        // Units of 1/96 inch become millimetres: 793.7 units give 210 mm.
        writer.setPageLayout(QPageLayout(QPageSize(pages.pageSize * 25.4 / 96.0, QPageSize::Millimeter),
                                         QPageLayout::Portrait, QMarginsF(0, 0, 0, 0)));
        QPainter p;
        if (!p.begin(&writer))
            return false;
        const bool complete = pages.run([&](const PreparedPage& page, int index, int count) {
            // The writer starts with one page, so newPage is called only before the second and
            // later pages.
            if (index > 0 && !writer.newPage())
                return false;
            drawPage(p, page, PdfResolution);
            return !progress || progress(index + 1, count);
        });
        // end() is called even for an incomplete run, so the painter is never left active.
        if (!p.end() || !complete)
            return false;
    }
    if (capture.failed || capture.size == 0)
        return false;
    const std::optional<QByteArray> update = pdfSettingsUpdate(capture.head, capture.tail, capture.size, settings);
    // When the update cannot be built or written, the document is already in out without it. The
    // callers in this document then drop or discard the output.
    return update && out.write(*update) == update->size();
}

// An empty array stands for both "no pages" and any failure.
QByteArray pdfDocument(const PreparedReport& report, const PdfExportSettings& settings, const PageProgress& progress)
{
    if (report.pages.empty())
        return {};
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    if (!writePdf(buffer, pageStream(report), settings, progress))
        return {};
    return bytes;
}

bool printReport(QPrinter& printer, const PreparedReport& report)
{
    if (report.pages.empty())
        return false;
    printer.setFullPage(true);
    printer.setPageLayout(QPageLayout(QPageSize(report.pageSize * 25.4 / 96.0, QPageSize::Millimeter),
                                      QPageLayout::Portrait, QMarginsF(0, 0, 0, 0)));
    QPainter p;
    if (!p.begin(&printer))
        return false;
    // fromPage 0 means no range was chosen, so pages 1 to pageCount print. A range of 3 to 99 on a
    // 5-page report prints pages 3, 4 and 5; a start beyond the end prints nothing and still
    // returns end().
    const int first = std::max(1, printer.fromPage());
    const int last = printer.toPage() > 0 ? std::min(printer.toPage(), report.pageCount()) : report.pageCount();
    for (int page = first; page <= last; ++page) {
        if (page > first && !printer.newPage())
            return false;
        // The printer's resolution makes drawPage scale page units to printer dots.
        drawPage(p, report.pages[static_cast<std::size_t>(page - 1)], printer.resolution());
    }
    return p.end();
}

QString jpegPagePath(const QString& chosenPath, int pageIndex)
{
    // Index 0 keeps the chosen path; index 1 turns "report.jpg" into "report_2.jpg", and a name
    // without a suffix gets "_2" appended.
    if (pageIndex <= 0)
        return chosenPath;
    const QFileInfo info(chosenPath);
    const QString suffix = info.suffix();
    const QString stem = suffix.isEmpty() ? chosenPath : chosenPath.left(chosenPath.size() - suffix.size() - 1);
    // A dot in a folder name is not an extension.
    if (!suffix.isEmpty() && info.fileName().size() > suffix.size() + 1)
        return QStringLiteral("%1_%2.%3").arg(stem).arg(pageIndex + 1).arg(suffix);
    // This also covers a file name that is only a suffix: "/tmp/.jpg" at index 1 gives
    // "/tmp/.jpg_2".
    return QStringLiteral("%1_%2").arg(chosenPath).arg(pageIndex + 1);
}

// All pages are held in memory. A page the encoder refuses, or a progress call that returns false,
// gives an empty list and never a partial one.
std::vector<std::pair<QString, QByteArray>> jpegExport(const PreparedReport& report, const QString& chosenPath,
                                                       const ImageEncoder& encode, const PageProgress& progress)
{
    std::vector<std::pair<QString, QByteArray>> files;
    for (int i = 0; i < report.pageCount(); ++i) {
        std::optional<QByteArray> bytes = encode(pageImage(report, i));
        if (!bytes)
            return {};
        files.emplace_back(jpegPagePath(chosenPath, i), std::move(*bytes));
        if (progress && !progress(i + 1, report.pageCount()))
            return {};
    }
    return files;
}

}  // namespace report

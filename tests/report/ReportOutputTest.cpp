// What a prepared report becomes: page images at 96 dpi, PDF documents (text, pictures, metadata),
// JPEG page files, printing, and the engine's interface strings.
#include "report/ReportRenderer.h"
#include "report/ReportStrings.h"

#include <QBuffer>
#include <QFile>
#include <QPrinter>
#include <QProcess>
#include <QRegularExpression>
#include <QStringDecoder>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace report;

namespace {
// A fixed moment, so the date texts and the PDF creation date are predictable.
const QDateTime Now(QDate(2026, 3, 4), QTime(9, 5, 7));

// The multi-cycle template with a value per name and a red picture per block.
PreparedReport cycles(int records)
{
    auto t = builtInTemplate(QStringLiteral("frxPrintReport"));
    EXPECT_TRUE(t);
    Report r(*t);
    r.dataSet().recordCount = records;
    // Presszyklus is the record number plus 10, padded to six digits: record 0 gives 000010 and
    // record 12 gives 000022. Every other name except Caption answers with itself, so the output
    // shows the names.
    r.setOnGetValue([&r](const QString& name) {
        if (name == QLatin1String("Presszyklus"))
            return QStringLiteral("%1").arg(r.currentRecord() + 10, 6, 10, QLatin1Char('0'));
        if (name == QLatin1String("Caption"))
            return QStringLiteral("Report title");
        return name;
    });
    r.setOnBeforePrint([](ReportObject& o) {
        if (o.name == QLatin1String("Picture1")) {
            o.picture = QImage(206, 81, QImage::Format_RGB32);
            o.picture.fill(QColor(255, 0, 0));
        }
    });
    return r.prepare(Now);
}

bool dark(const QImage& img, int x, int y)
{
    // Counts as dark when the grey level is below 96, which tolerates antialiased edges.
    return qGray(img.pixel(x, y)) < 96;
}

QString run(const QString& program, const QStringList& args)
{
    QProcess p;
    p.start(program, args);
    // A timeout or a non-zero exit returns a marker string, so the contains checks fail instead of
    // reading empty or partial output.
    if (!p.waitForFinished(30000) || p.exitCode() != 0)
        return QStringLiteral("<%1 failed>").arg(program);
    return QString::fromUtf8(p.readAllStandardOutput());
}
}  // namespace

TEST(ReportOutput, PageImageAt96DpiPutsBandsAndObjectsInPlace)
{
    const PreparedReport report = cycles(2);
    const QImage page = pageImage(report, 0);
    // A4 at 96 dpi is 794 x 1123 pixels.
    ASSERT_EQ(page.size(), QSize(794, 1123));
    EXPECT_EQ(page.pixel(5, 5), qRgb(255, 255, 255));  // the margin stays white
    // Title: grey from (18.9, 18.9) over 759.69 x 22.68, with white text in the middle.
    EXPECT_EQ(page.pixel(20, 20), qRgb(128, 128, 128));
    // x 776 lies inside the title, which ends at 18.9 + 759.69 = 778.59; y 42 lies just below its
    // foot at 41.58.
    EXPECT_EQ(page.pixel(776, 40), qRgb(128, 128, 128));
    EXPECT_EQ(page.pixel(20, 42), qRgb(255, 255, 255));
    bool whiteText = false;
    for (int x = 300; x < 500 && !whiteText; ++x)
        for (int y = 22; y < 40 && !whiteText; ++y)
            whiteText = page.pixel(x, y) == qRgb(255, 255, 255);
    EXPECT_TRUE(whiteText);
    // Pictures: 206 x 81 at (18.9 + 529.13, 18.9 + 26.46) and one block lower.
    for (int block = 0; block < 2; ++block) {
        // 18.9 + 26.46 = 45.36 is the first block's top; each further block is 79.37 lower.
        const int top = qRound(45.36 + block * 79.37);
        EXPECT_EQ(page.pixel(550, top + 3), qRgb(255, 0, 0)) << block;
        // The picture spans from 547.03 to 753.03 across, so 752 is inside it and 757 is outside.
        EXPECT_EQ(page.pixel(752, top + 40), qRgb(255, 0, 0)) << block;
        EXPECT_EQ(page.pixel(757, top + 40), qRgb(255, 255, 255)) << block;
    }
    // The separator of the first block at its band's 75.59, under the text and the picture alike.
    const int separator = static_cast<int>(18.9 + 26.46 + 75.59);
    EXPECT_TRUE(dark(page, 100, separator) || dark(page, 100, separator + 1));
    EXPECT_TRUE(dark(page, 600, separator) || dark(page, 600, separator + 1));
    // The footer's two-pixel line stands at the page's printable foot less 26.46 plus 7.56.
    const double footerLine = 18.9 + 1084.724 - 26.46 + 7.56;
    EXPECT_TRUE(dark(page, 400, static_cast<int>(footerLine)));
    EXPECT_FALSE(dark(page, 400, static_cast<int>(footerLine) - 3));
    // Block text in black: "#000010" starts at about x 18.9 + 7.56 + 2.
    bool text = false;
    for (int x = 26; x < 60 && !text; ++x)
        for (int y = 46; y < 63 && !text; ++y)
            text = dark(page, x, y);
    EXPECT_TRUE(text);
    // Asking for a page past the last one gives a null image.
    EXPECT_TRUE(pageImage(report, 1).isNull());
}

TEST(ReportOutput, PdfKeepsTextSearchablePicturesLosslessAndCarriesTheMetadata)
{
    // 14 records give two pages, 13 blocks and then 1.
    const PreparedReport report = cycles(14);
    PdfExportSettings settings;
    settings.title = QStringLiteral("Kurven für Prüfung");
    settings.creator = QStringLiteral("pressdiag test");
    settings.created = Now.toTimeSpec(Qt::UTC);
    const QByteArray pdf = pdfDocument(report, settings);
    ASSERT_TRUE(pdf.startsWith("%PDF-"));
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("out.pdf"));
    {
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(pdf);
    }
    const QString info = run(QStringLiteral("pdfinfo"), {path});
    EXPECT_TRUE(info.contains(QRegularExpression(QStringLiteral("Pages:\\s+2\\b")))) << info.toStdString();
    // A4 in points, with 841 or 842 accepted for the height.
    EXPECT_TRUE(info.contains(QRegularExpression(QStringLiteral("Page size:\\s+595(\\.\\d+)? x 84[12](\\.\\d+)? pts \\(A4\\)"))))
        << info.toStdString();
    EXPECT_TRUE(info.contains(QRegularExpression(QStringLiteral("Encrypted:\\s+no")))) << info.toStdString();

    const QString page1 = run(QStringLiteral("pdftotext"), {QStringLiteral("-f"), QStringLiteral("1"), QStringLiteral("-l"),
                                                            QStringLiteral("1"), path, QStringLiteral("-")});
    // Page 1 holds records 0 to 12, that is #000010 to #000022; record 13, #000023, starts page 2.
    for (const char* expected : {"Report title", "#000010", "#000022", "CapBetriebsstunden", "LblAbschAW"})
        EXPECT_TRUE(page1.contains(QLatin1String(expected))) << expected;
    EXPECT_FALSE(page1.contains(QLatin1String("#000023")));
    const QString page2 = run(QStringLiteral("pdftotext"), {QStringLiteral("-f"), QStringLiteral("2"), QStringLiteral("-l"),
                                                            QStringLiteral("2"), path, QStringLiteral("-")});
    EXPECT_TRUE(page2.contains(QLatin1String("#000023")));
    EXPECT_FALSE(page2.contains(QLatin1String("Report title")));
    // The page number 2 has to stand on its own, not as part of another number.
    EXPECT_TRUE(page2.contains(QRegularExpression(QStringLiteral("(^|\\s)2(\\s|$)"))));

    // Every picture embedded without JPEG recompression.
    const QString images = run(QStringLiteral("pdfimages"), {QStringLiteral("-list"), path});
    EXPECT_TRUE(images.contains(QLatin1String(" image "))) << images.toStdString();
    EXPECT_FALSE(images.contains(QLatin1String("jpeg"))) << images.toStdString();

    // Author " " and subject "PDF export" in the XMP packet and in the document information,
    // where readers look; no outline, no protection, no scaling when printed.
    EXPECT_TRUE(pdf.contains("<dc:creator><rdf:Seq><rdf:li> </rdf:li></rdf:Seq></dc:creator>"));
    EXPECT_TRUE(pdf.contains("<rdf:li xml:lang=\"x-default\">PDF export</rdf:li>"));
    for (const char* field : {"Title:\\s+Kurven für Prüfung\\n", "Subject:\\s+PDF export\\n", "Author:\\s+\\n",
                              "Creator:\\s+pressdiag test\\n", "Producer:\\s+pressdiag test\\n",
                              "CreationDate:\\s+Wed Mar +4 "})
        EXPECT_TRUE(info.contains(QRegularExpression(QString::fromUtf8(field)))) << field << "\n" << info.toStdString();
    EXPECT_FALSE(pdf.contains("/Outlines"));
    EXPECT_FALSE(pdf.contains("/Encrypt"));
    EXPECT_TRUE(run(QStringLiteral("qpdf"), {QStringLiteral("--check"), path}).contains(QLatin1String("No syntax or stream encoding errors")));
    const QString trailer = run(QStringLiteral("qpdf"), {QStringLiteral("--show-object=trailer"), path});
    // The trailer names the catalog's object number, which is then shown to check its entries.
    const QRegularExpressionMatch root = QRegularExpression(QStringLiteral("/Root (\\d+) 0 R")).match(trailer);
    ASSERT_TRUE(root.hasMatch()) << trailer.toStdString();
    const QString catalog = run(QStringLiteral("qpdf"), {QStringLiteral("--show-object=") + root.captured(1), path});
    EXPECT_TRUE(catalog.contains(QLatin1String("/PrintScaling /None"))) << catalog.toStdString();
    EXPECT_TRUE(catalog.contains(QLatin1String("/HideToolbar false"))) << catalog.toStdString();
    EXPECT_TRUE(catalog.contains(QLatin1String("/Pages "))) << catalog.toStdString();

    // An empty report gives no bytes at all.
    EXPECT_TRUE(pdfDocument(PreparedReport{}).isEmpty());
}

TEST(ReportOutput, XmpEscapesWhatItCarriesAndIsValidUtf8)
{
    PdfExportSettings s;
    s.title = QStringLiteral("a<b>&\"c\" für");
    const QByteArray xmp = xmpMetadata(s);
    // All five XML special characters are written as entities, and the umlaut stays as UTF-8
    // bytes.
    EXPECT_TRUE(xmp.contains("a&lt;b&gt;&amp;&quot;c&quot; f\xC3\xBCr"));
    EXPECT_FALSE(xmp.contains("a<b>"));
    // The packet's byte-order mark is U+FEFF once, encoded as UTF-8, and nothing is encoded twice.
    EXPECT_TRUE(xmp.startsWith("<?xpacket begin=\"\xEF\xBB\xBF\" id="));
    EXPECT_FALSE(xmp.contains("\xC3\xAF"));
    QStringDecoder utf8(QStringDecoder::Utf8);
    const QString decoded = utf8.decode(xmp);
    EXPECT_FALSE(utf8.hasError());
    EXPECT_EQ(decoded.count(QChar(0xFEFF)), 1);
}

// The update appended to QPdfWriter's document takes the catalog and the trailer from what the
// writer wrote; a document laid out otherwise gets no update rather than a broken one.
TEST(ReportOutput, SettingsUpdateRefusesADocumentItDoesNotRecognise)
{
    // A minimal document: object 1 holds the info and object 3 the catalog. The tail's startxref
    // points at 200.
    const QByteArray head = "%PDF-1.4\n1 0 obj\n<< /Title (x) >>\nendobj\n3 0 obj\n<<\n/Type /Catalog\n/Pages 4 0 R\n>>\nendobj\n";
    const QByteArray tail = "xref\n0 5\ntrailer\n<<\n/Size 5\n/Info 1 0 R\n/Root 3 0 R\n>>\nstartxref\n200\n%%EOF\n";
    const PdfExportSettings settings;
    // 300 is the size of the document the update is appended to.
    const auto good = pdfSettingsUpdate(head, tail, 300, settings);
    ASSERT_TRUE(good);
    // The catalog is written anew with ViewerPreferences added after its existing keys.
    EXPECT_TRUE(good->contains("3 0 obj\n<<\n/Type /Catalog\n/Pages 4 0 R\n/ViewerPreferences <<"));
    EXPECT_TRUE(good->contains("/Prev 200\n"));
    // The subject is written as a hex string.
    EXPECT_TRUE(good->contains("/Subject <FEFF0050004400460020006500780070006F00720074>"));
    const qsizetype xrefAt = good->indexOf("xref\n");
    // The new startxref is the update's xref offset counted from the start of the whole file, that
    // is 300 plus its position within the update.
    EXPECT_TRUE(good->contains("startxref\n" + QByteArray::number(300 + xrefAt) + "\n%%EOF"));

    struct Case {
        const char* name;
        QByteArray head, tail;
        qint64 size;
    };
    // Each case breaks one thing the update relies on. Offset 200 is not below a size of 150. With
    // /Size 3, object 3 lies outside the table. The cut is searched from 50 so that it skips the
    // info object's ">>\nendobj\n" at 31 and drops the catalog's closing.
    const Case cases[] = {
        {"no trailer", head, "startxref\n200\n%%EOF\n", 300},
        {"no startxref", head, "trailer\n<< /Size 5 /Root 3 0 R >>\n", 300},
        {"startxref beyond the end", head, tail, 150},
        {"startxref not a number", head, QByteArray(tail).replace("200", "x"), 300},
        {"root not among the objects", head, QByteArray(tail).replace("/Size 5", "/Size 3"), 300},
        {"no catalog object", QByteArray(head).replace("3 0 obj", "7 0 obj"), tail, 300},
        {"catalog not closed", head.left(head.indexOf(">>\nendobj\n", 50)), tail, 300},
        {"preferences set already", QByteArray(head).replace("/Pages", "/ViewerPreferences << >> /Pages"), tail, 300},
    };
    for (const Case& c : cases)
        EXPECT_FALSE(pdfSettingsUpdate(c.head, c.tail, c.size, settings)) << c.name;
}

TEST(ReportOutput, PagesStreamOneAtATimeAsPrepareLaysThemOut)
{
    auto t = builtInTemplate(QStringLiteral("frxPrintReport"));
    ASSERT_TRUE(t);
    Report r(*t);
    // 30 records give three pages of 13, 13 and 4 blocks.
    r.dataSet().recordCount = 30;
    r.setOnGetValue([&r](const QString&) { return QString::number(r.currentRecord()); });
    const PreparedReport whole = r.prepare(Now);
    ASSERT_EQ(whole.pageCount(), 3);
    std::vector<std::pair<int, int>> seen;
    // The sink gets each page with its index and the page count, and its objects match those of
    // the whole run. Returning true on every page makes prepare succeed.
    ASSERT_TRUE(r.prepare(Now, [&](const PreparedPage& page, int index, int count) {
        seen.emplace_back(index, count);
        EXPECT_EQ(page.objects.size(), whole.pages[static_cast<std::size_t>(index)].objects.size());
        for (std::size_t i = 0; i < page.objects.size(); ++i)
            EXPECT_EQ(page.objects[i].object.text, whole.pages[static_cast<std::size_t>(index)].objects[i].object.text);
        return true;
    }));
    EXPECT_EQ(seen, (std::vector<std::pair<int, int>>{{0, 3}, {1, 3}, {2, 3}}));
    // A sink that stops ends the run.
    int pages = 0;
    // The sink returns false on the second page, so prepare stops there and fails.
    EXPECT_FALSE(r.prepare(Now, [&](const PreparedPage&, int, int) { return ++pages < 2; }));
    EXPECT_EQ(pages, 2);
}

TEST(ReportOutput, PrintingThroughQPrinterGivesThePdfPages)
{
    // 40 records give four pages; #000049 is record 39, the last one.
    const PreparedReport report = cycles(40);
    QTemporaryDir dir;
    QPrinter printer(QPrinter::HighResolution);
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(dir.filePath(QStringLiteral("printed.pdf")));
    ASSERT_TRUE(printReport(printer, report));
    const QString info = run(QStringLiteral("pdfinfo"), {dir.filePath(QStringLiteral("printed.pdf"))});
    EXPECT_TRUE(info.contains(QRegularExpression(QStringLiteral("Pages:\\s+4\\b")))) << info.toStdString();
    const QString text = run(QStringLiteral("pdftotext"), {dir.filePath(QStringLiteral("printed.pdf")), QStringLiteral("-")});
    EXPECT_TRUE(text.contains(QLatin1String("#000049")));
    EXPECT_FALSE(printReport(printer, PreparedReport{}));
}

TEST(ReportOutput, JpegPagesAreNamedAfterTheChosenFile)
{
    // Page 0 keeps the chosen name. Later pages put _ and the index plus one before the last
    // suffix, keeping its case. A dot in a folder name does not count as a suffix, and a name that
    // is only ".jpg" is treated as having no suffix.
    const std::pair<const char*, const char*> names[] = {
        {"/tmp/out.jpg", "/tmp/out_2.jpg"},
        {"/tmp/a.b/out.JPG", "/tmp/a.b/out_2.JPG"},
        {"/tmp/a.b/out", "/tmp/a.b/out_2"},
        {"/tmp/.jpg", "/tmp/.jpg_2"},
    };
    for (const auto& [chosen, second] : names) {
        EXPECT_EQ(jpegPagePath(QString::fromLatin1(chosen), 0), QLatin1String(chosen));
        EXPECT_EQ(jpegPagePath(QString::fromLatin1(chosen), 1), QLatin1String(second)) << chosen;
    }
    // Index 9 is the tenth page, hence _10.
    EXPECT_EQ(jpegPagePath(QStringLiteral("out.jpg"), 9), QLatin1String("out_10.jpg"));

    const PreparedReport report = cycles(14);
    std::vector<QSize> sizes;
    // The encoder callback receives each page image and returns its bytes; the result pairs each
    // path with those bytes.
    const auto files = jpegExport(report, QStringLiteral("/x/r.jpg"), [&](const QImage& img) {
        sizes.push_back(img.size());
        return std::optional<QByteArray>(QByteArray("jpeg"));
    });
    ASSERT_EQ(files.size(), 2u);
    EXPECT_EQ(files[0].first, QLatin1String("/x/r.jpg"));
    EXPECT_EQ(files[1].first, QLatin1String("/x/r_2.jpg"));
    EXPECT_EQ(sizes[0], QSize(794, 1123));
    int calls = 0;
    // When the encoder fails on the second page, the whole export returns nothing, not the first
    // page alone.
    EXPECT_TRUE(jpegExport(report, QStringLiteral("r.jpg"), [&](const QImage&) {
                    return ++calls == 2 ? std::nullopt : std::optional<QByteArray>(QByteArray("x"));
                }).empty());
}

TEST(ReportStrings, SixCompiledInSetsAndTheirFallbacks)
{
    // The numbers 1020 to 1025 give the six sets; 1019 and 0 fall back to English.
    const std::tuple<int, const char*, const char*> sets[] = {
        {1020, "en", "Print"},     {1021, "de", "Drucken"},  {1022, "fr", "Imprimer"},
        {1023, "it", "Stampa"},    {1024, "es", "Imprimir"}, {1025, "sv", "Skriv ut"},
        {1019, "en", "Print"},     {0, "en", "Print"},
    };
    for (const auto& [number, language, print] : sets) {
        const ReportStrings s = ReportStrings::builtIn(number);
        EXPECT_EQ(s.language, QLatin1String(language)) << number;
        EXPECT_EQ(s.print, QString::fromUtf8(print)) << number;
        EXPECT_TRUE(s.pageOf.contains(QLatin1String("%1")) && s.pageOf.contains(QLatin1String("%2"))) << number;
    }
    // Only a JSON object whose values are strings loads; a number value, an array or text that is
    // not JSON gives no set.
    const std::pair<const char*, bool> streams[] = {
        {"{\"print\": \"Tryck\"}", true},
        {"{\"print\": 5}", false},
        {"[\"print\"]", false},
        {"not json", false},
    };
    for (const auto& [text, valid] : streams) {
        QByteArray bytes(text);
        QBuffer b(&bytes);
        b.open(QIODevice::ReadOnly);
        const auto s = ReportStrings::load(b);
        EXPECT_EQ(s.has_value(), valid) << text;
        if (s) {
            EXPECT_EQ(s->print, QLatin1String("Tryck"));
            EXPECT_EQ(s->close, QLatin1String("Close"));  // left out: English
        }
    }
    // The German set is installed for the engine, then replaced by a default-constructed set so
    // later tests do not see it.
    setEngineStrings(ReportStrings::builtIn(1021));
    EXPECT_EQ(engineStrings().close, QStringLiteral("Schließen"));
    setEngineStrings(ReportStrings{});
}

// INI access with the semantics of the profile functions: defaults, case, first entries, quotes,
// in-place updates that keep line ends and encoding, and files refused before they are read.
#include "platform/Profile.h"
#include "tests/support/TestBytes.h"
#include "tests/support/FailingFileLayer.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <sys/stat.h>

namespace {
}  // namespace

TEST(Profile, MissingFileGivesDefaults)
{
    QTemporaryDir dir;
    // With no file, existed() is false and every read returns the caller's default.
    Profile p(dir.filePath("none.ini"));
    EXPECT_FALSE(p.existed());
    EXPECT_EQ(p.readInt("Settings", "Language", 0), 0);
    EXPECT_EQ(p.readString("Info", "Text01", "none"), "none");
}

TEST(Profile, NamesIgnoreCaseAndIntegersStopAtForeignCharacters)
{
    QTemporaryDir dir;
    const QString path = dir.filePath("a.ini");
    // Leading blanks are skipped and digits are read up to the first other character, so "  3x"
    // gives 3; a key that is present with an empty value gives 0, not the default, and only a
    // missing key gives 7.
    writeAll(path, "[settings]\nLANGUAGE=  3x\nneg=-12\nempty=\n");
    Profile p(path);
    EXPECT_EQ(p.readInt("Settings", "Language", 0), 3);
    EXPECT_EQ(p.readInt("SETTINGS", "neg", 0), -12);
    EXPECT_EQ(p.readInt("Settings", "empty", 7), 0);
    EXPECT_EQ(p.readInt("Settings", "missing", 7), 7);
}

TEST(Profile, WriteReplacesInPlaceAndKeepsTheRest)
{
    QTemporaryDir dir;
    const QString path = dir.filePath("a.ini");
    writeAll(path, "; comment\n[Info]\nText01=x\n[Settings]\nLanguage=1\nOther=y\n");
    Profile p(path);
    // writeString saves at once, which is why the file is read back below with no separate save;
    // the replaced value stays in its own line ahead of Other, and the unknown section New is
    // appended.
    ASSERT_TRUE(p.writeString("Settings", "Language", "4"));
    ASSERT_TRUE(p.writeString("New", "Key", "Grün"));
    const QByteArray out = readAll(path);
    EXPECT_TRUE(out.contains("; comment"));
    EXPECT_TRUE(out.contains("Text01"));
    EXPECT_LT(out.indexOf("Language"), out.indexOf("Other"));
    EXPECT_TRUE(out.contains("Gr\xFCn"));  // written as Windows-1252
    Profile again(path);
    EXPECT_EQ(again.readInt("settings", "language", 0), 4);
    EXPECT_EQ(again.readString("new", "key"), QStringLiteral("Grün"));
}

TEST(Profile, ASaveChangesOnlyTheKeysItSets)
{
    // Files are read as UTF-8 when they pass as UTF-8; a save must not tip a file from one reading
    // into the other, nor lose characters that Windows-1252 lacks.
    struct Case {
        const char* what;
        QByteArray content;
        QString section, key, text;  // a value that must read the same after the save
    };
    // In the first case only the value of x keeps the file from passing as UTF-8, so overwriting
    // it with 1 must not change how Note reads; in the second the value lies outside Windows-1252
    // and must survive the rewrite.
    const Case cases[] = {
        {"1252 bytes that would pass as UTF-8 once the one odd byte is saved over",
         "[S]\nNote=\xC3\xA4\nx=\xFF\n", "S", "Note", QStringLiteral("Ã¤")},
        {"a character Windows-1252 lacks", "[S]\nNote=\xE4\xB8\xAD\n", "S", "Note", QStringLiteral("中")},
        {"a signature written twice hides no section", "\xEF\xBB\xBF\xEF\xBB\xBF[S]\nNote=a\n", "S", "Note",
         QStringLiteral("a")},
        {"1252 letters that look like a signature", "\xC3\xAF\xC2\xBB\xC2\xBF[T]\n[S]\nNote=a\n", "S", "Note",
         QStringLiteral("a")},
        {"1252 letters behind a signature that begin like a UTF-16 mark",
         "\xEF\xBB\xBF\xFE\xFFx\n[S]\nNote=\xE4\n", "S", "Note", QStringLiteral("\u00E4")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        QTemporaryDir dir;
        const QString path = dir.filePath("a.ini");
        writeAll(path, c.content);
        // Each step uses a fresh Profile, so the write goes through a separate instance and the
        // final read sees only what reached the disk.
        ASSERT_EQ(Profile(path).readString(c.section, c.key, "missing"), c.text);
        ASSERT_TRUE(Profile(path).writeString(c.section, "x", "1"));
        const Profile after(path);
        // On a mismatch the file's bytes are printed to show what the save produced.
        EXPECT_EQ(after.readString(c.section, c.key, "missing"), c.text) << readAll(path).toStdString();
        EXPECT_EQ(after.readInt(c.section, "x", 0), 1);
    }
}

TEST(ProfileReading, FirstSectionAndFirstKeyCountAndOnePairOfQuotesIsDropped)
{
    // As the Windows profile functions read a settings file.
    struct Case {
        const char* what;
        QByteArray content;
        const char* section;
        const char* key;
        QString expected;  // "<missing>" when the key must not be found
    };
    // Names match without regard to case, so a second key or section differing only in case is
    // ignored, keys under a repeated section cannot be reached, and an entry before any section
    // belongs to none; after blanks are trimmed, one pair of matching quotes is removed.
    const Case cases[] = {
        {"the first of two keys", "[Settings]\nLanguage=3\nlanguage=5\n", "Settings", "Language", "3"},
        {"the first of two sections", "[Settings]\nLanguage=3\n[Info]\n[SETTINGS]\nLanguage=5\n", "Settings", "Language", "3"},
        {"a key only in a repeated section", "[Info]\nText01=a\n[Settings]\n[Info]\nText02=b\n", "Info", "Text02", "<missing>"},
        {"a key before any section", "Language=4\n[Settings]\nOther=1\n", "Settings", "Language", "<missing>"},
        {"double quotes", "[Settings]\nLanguage=\"2\"\n", "Settings", "Language", "2"},
        {"single quotes", "[Info]\nText04='none'\n", "Info", "Text04", "none"},
        {"quotes around a path", "[Info]\nLink03=\"docs\\m.pdf\"\n", "Info", "Link03", "docs\\m.pdf"},
        {"blanks outside the quotes go, inside they stay", "[Info]\nText03 =  \" Manual \"  \n", "Info", "Text03", " Manual "},
        {"only one pair", "[Info]\nText03=\"\"x\"\"\n", "Info", "Text03", "\"x\""},
        {"quotes that do not match", "[Info]\nText03=\"x'\n", "Info", "Text03", "\"x'"},
        {"a lone quote", "[Info]\nText03=\"\n", "Info", "Text03", "\""},
        {"quotes inside the value", "[Info]\nText03=a \"b\" c\n", "Info", "Text03", "a \"b\" c"},
        {"an empty pair", "[Info]\nText03=\"\"\n", "Info", "Text03", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        QTemporaryDir dir;
        const QString path = dir.filePath("a.ini");
        writeAll(path, c.content);
        const Profile p(path);
        EXPECT_EQ(p.readString(c.section, c.key, "<missing>"), c.expected);
    }
    QTemporaryDir dir;
    writeAll(dir.filePath("q.ini"), "[Settings]\nLanguage=\"2\"\nNeg=' -7'\n");
    const Profile p(dir.filePath("q.ini"));
    // readInt works on the unquoted value: ' -7' loses its quotes to give " -7", whose leading
    // blank is skipped before the sign, giving -7.
    EXPECT_EQ(p.readInt("Settings", "Language", 0), 2);
    EXPECT_EQ(p.readInt("Settings", "Neg", 0), -7);
    // What a reader sees, listed: each section and key once.
    writeAll(dir.filePath("r.ini"), "x=1\n[A]\nk=1\nK=2\n[B]\n[a]\nj=3\n");
    const Profile r(dir.filePath("r.ini"));
    // x=1 precedes any section and [a] differs from A only in letter case, so only A and B are
    // listed; K repeats k, leaving k in its first spelling.
    EXPECT_EQ(r.sections(), QStringList({"A", "B"}));
    EXPECT_EQ(r.keys("A"), QStringList({"k"}));
}

TEST(ProfileSaving, QuotesAndRepeatedEntriesAfterASave)
{
    struct Case {
        const char* what;
        QByteArray before;
        const char* section;
        const char* key;
        QString value;
        QByteArray after;
    };
    // A write updates every occurrence of the key across all sections of that name and, when the
    // first section lacks it, appends it there too; a value that itself starts and ends with
    // quotes gets one more pair, so a read strips back to it.
    const Case cases[] = {
        {"an unchanged value keeps its quotes", "[Settings]\nLanguage=\"2\"\n", "Settings", "Language", "2",
         "[Settings]\nLanguage=\"2\"\n"},
        {"a changed value loses them", "[Settings]\nLanguage=\"2\"\n", "Settings", "Language", "3",
         "[Settings]\nLanguage=3\n"},
        {"every occurrence changes, in every section of the name",
         "[S]\nk=1\nK=2\n[s]\nk=3\n", "S", "k", "2", "[S]\nk=2\nK=2\n[s]\nk=2\n"},
        {"a key only in a repeated section also goes into the first",
         "[S]\na=1\n[T]\n[S]\nk=3\n", "S", "k", "4", "[S]\na=1\nk=4\n[T]\n[S]\nk=4\n"},
        {"a key before any section is not the section's", "k=1\n[S]\na=1\n", "S", "k", "2", "k=1\n[S]\na=1\nk=2\n"},
        {"a value that would lose its quotes is protected", "[S]\n", "S", "k", "\"x\"", "[S]\nk=\"\"x\"\"\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        QTemporaryDir dir;
        const QString path = dir.filePath("a.ini");
        writeAll(path, c.before);
        ASSERT_TRUE(Profile(path).writeString(c.section, c.key, c.value));
        EXPECT_EQ(readAll(path), c.after);
        // Reading back through a fresh Profile returns the written value in every case, including
        // the one that kept its quotes.
        EXPECT_EQ(Profile(path).readString(c.section, c.key), c.value);
    }
}

TEST(ProfileSaving, EachLineKeepsItsOwnLineEndAndNewLinesTakeTheCommonOne)
{
    struct Case {
        const char* what;
        QByteArray before;
        QByteArray after;  // after setting S/k=9 and T/n=1
    };
    // Rewritten lines keep their own line end; new lines take the most frequent one, with ties
    // going to the first seen. In the second case CR LF appears three times against one LF; in the
    // third CR and CR LF appear once each with CR first, so [T] ends with CR. A new section
    // follows a blank line, and a missing final line end is supplied before anything is appended.
    const Case cases[] = {
        {"carriage returns only", "[S]\rk=1\ra=2\r", "[S]\rk=9\ra=2\r\r[T]\rn=1\r"},
        {"mixed, CR LF most common", "[S]\r\nk=1\na=2\r\nb=3\r\n", "[S]\r\nk=9\na=2\r\nb=3\r\n\r\n[T]\r\nn=1\r\n"},
        {"mixed, each line end as often as another: the first seen", "; c\r[S]\nk=1\r\n",
         "; c\r[S]\nk=9\r\n\r[T]\rn=1\r"},
        {"last line without a line end", "[S]\nk=1\na=2", "[S]\nk=9\na=2\n\n[T]\nn=1\n"},
        {"key added to a section that ends the file without a line end", "[T]\r\n[S]\r\na=2",
         "[T]\r\nn=1\r\n[S]\r\na=2\r\nk=9\r\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        QTemporaryDir dir;
        const QString path = dir.filePath("a.ini");
        writeAll(path, c.before);
        Profile p(path);
        p.setString("S", "k", "9");
        p.setString("T", "n", "1");
        // setString changes only the text in memory; the file changes here.
        ASSERT_TRUE(p.save());
        EXPECT_EQ(readAll(path), c.after);
    }
}

TEST(ProfileEncoding, Utf16FilesWithAByteOrderMarkAreReadAndWrittenBackAsUtf16)
{
    const QString text = QStringLiteral("[Parameter]\r\nText=Grün 中\r\nFlags=1\r\n");
    // Builds the expected file: the mark for the chosen byte order, then each UTF-16 code unit as
    // two bytes, high byte first for big-endian. Every character here fits in one code unit.
    const auto utf16 = [](const QString& s, bool be) {
        QByteArray out = be ? QByteArray("\xFE\xFF") : QByteArray("\xFF\xFE");
        for (QChar c : s) {
            const char hi = static_cast<char>(c.unicode() >> 8), lo = static_cast<char>(c.unicode() & 0xFF);
            out += be ? hi : lo;
            out += be ? lo : hi;
        }
        return out;
    };
    for (const bool be : {false, true}) {
        SCOPED_TRACE(be ? "big-endian" : "little-endian");
        QTemporaryDir dir;
        const QString path = dir.filePath("a.tcf");
        writeAll(path, utf16(text, be));
        Profile p(path);
        EXPECT_FALSE(p.refused());
        EXPECT_EQ(p.encoding(), be ? Profile::Encoding::Utf16BE : Profile::Encoding::Utf16LE);
        EXPECT_EQ(p.readString("Parameter", "Text"), QStringLiteral("Grün 中"));
        EXPECT_EQ(p.readInt("parameter", "flags", 0), 1);
        // Unchanged, the bytes come back as they were; changed, only the key differs.
        EXPECT_EQ(QByteArray::fromStdString(p.serialize()), utf16(text, be));
        p.setString("Parameter", "Flags", "0");
        p.setString("Parameter", "CS", "5");
        ASSERT_TRUE(p.save());
        // The changed value is replaced in place and the new key is appended with the file's CR
        // LF, all written back in the same byte order behind its mark.
        EXPECT_EQ(readAll(path), utf16(QStringLiteral("[Parameter]\r\nText=Grün 中\r\nFlags=0\r\nCS=5\r\n"), be));
    }
}

TEST(ProfileRefusal, NoTextOrTooLargeOrNoFileIsRefusedAndNeverWritten)
{
    struct Case {
        const char* what;
        QByteArray content;
        Profile::Refusal refusal;
    };
    // The cut case has a mark plus five bytes, an odd count that cannot form whole UTF-16 units;
    // the large case is the 22 header bytes plus MaxFileSize, so just over the limit.
    const Case cases[] = {
        {"a zero byte", QByteArray("[Settings]\nLanguage=1\n\0x=1\n", 26), Profile::Refusal::NotText},
        {"a zero byte in the first line", QByteArray("\0[Settings]\n", 12), Profile::Refusal::NotText},
        {"UTF-16 cut in half a character", QByteArray("\xFF\xFE[\0S\0]", 7), Profile::Refusal::NotText},
        {"a zero character in UTF-16", QByteArray("\xFF\xFE[\0\0\0", 6), Profile::Refusal::NotText},
        {"just over 1 MB of text", "[Settings]\nLanguage=1\n" + QByteArray(Profile::MaxFileSize, ';'),
         Profile::Refusal::TooLarge},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        QTemporaryDir dir;
        const QString path = dir.filePath("a.ini");
        writeAll(path, c.content);
        Profile p(path);
        // A refused file still counts as existing, yet reads return defaults, writes fail and its
        // bytes stay untouched.
        EXPECT_EQ(p.refusal(), c.refusal);
        EXPECT_FALSE(profileRefusalText(p.refusal()).isEmpty());
        EXPECT_TRUE(p.existed());
        EXPECT_EQ(p.readInt("Settings", "Language", 7), 7);
        EXPECT_FALSE(p.writeString("Settings", "Language", "2"));
        EXPECT_EQ(readAll(path), c.content);
    }

    QTemporaryDir dir;
    // Exactly 1 MB is still a file to read.
    const QByteArray full = "[Settings]\nLanguage=1\n" + QByteArray(Profile::MaxFileSize - 22, ';');
    writeAll(dir.filePath("full.ini"), full);
    EXPECT_EQ(Profile(dir.filePath("full.ini")).readInt("Settings", "Language", 0), 1);

    // 100 MB: refused from its size alone (sparse, so the test costs no disk).
    {
        QFile big(dir.filePath("big.ini"));
        ASSERT_TRUE(big.open(QIODevice::WriteOnly));
        big.write("[Settings]\nLanguage=1\n");
        // QFile::resize grows the file well past the limit, and the file is closed at the end of
        // the block before any Profile looks at it.
        ASSERT_TRUE(big.resize(100 * 1024 * 1024));
    }
    EXPECT_EQ(Profile(dir.filePath("big.ini")).refusal(), Profile::Refusal::TooLarge);

    // A folder or a FIFO in the file's place: refused without blocking on the open.
    ASSERT_TRUE(QDir(dir.path()).mkdir("folder.ini"));
    EXPECT_EQ(Profile(dir.filePath("folder.ini")).refusal(), Profile::Refusal::NotAFile);
    const QByteArray fifo = QFile::encodeName(dir.filePath("fifo.ini"));
    // If the system will not create the FIFO, that part is skipped.
    if (::mkfifo(fifo.constData(), 0600) == 0) {
        Profile p(dir.filePath("fifo.ini"));
        EXPECT_EQ(p.refusal(), Profile::Refusal::NotAFile);
        EXPECT_FALSE(p.writeString("Settings", "Language", "1"));
    }
    // A missing file is no refusal: it is the empty file a first save creates.
    Profile missing(dir.filePath("new.ini"));
    EXPECT_FALSE(missing.refused());
    // The first write creates the file.
    EXPECT_TRUE(missing.writeString("Settings", "Language", "1"));
}

// A save that fails at any write, the flush or the close (a full disk) keeps the file as it was and
// says so; the change stays pending, so the next save, once there is room, writes it.
TEST(ProfileSaving, ASaveThatFailsAnywhereLeavesTheFileAndKeepsTheChange)
{
    const QByteArray original = "; settings\r\n[Settings]\r\nLanguage=2\r\n\r\n[Info]\r\nText03=Handbuch\r\n";
    forEveryFailingCall(
        [&] {
            QTemporaryDir dir;
            const QString path = dir.filePath("pressdiag.ini");
            writeAll(path, original);
            Profile p(path);
            p.setString("Settings", "Language", "5");
            const bool saved = p.save();
            // On failure the original bytes must be intact, the message must name the file, no
            // other file, hidden or not, may remain in the folder, and a retry while healthy holds
            // the system file layer must write the pending change.
            if (!saved) {
                EXPECT_EQ(readAll(path), original);
                EXPECT_TRUE(p.errorString().contains(path)) << p.errorString().toStdString();
                EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden).size(), 1);
                FileLayerOverride healthy(FileLayer::system());
                EXPECT_TRUE(p.save());
            }
            // Whether the first save or the retry wrote it, a fresh Profile must read the new
            // value.
            EXPECT_EQ(Profile(path).readInt("Settings", "Language", 0), 5);
            return saved;
        },
        [](bool saved, int failingCall) { EXPECT_EQ(saved, failingCall == 0) << "call " << failingCall; },
        7);
}

// The settings reader against a reference model of it: the lines a profile reader never looks at
// blanked (entries before the first section, repeated sections and keys, "[" lines without "]"),
// the rest parsed by SimpleIni, as the reader worked before names were indexed in one pass. Both
// must see the same sections, keys and values for tricky lines and for many files mixed from them.
#include "platform/Cp1252.h"
#include "platform/Profile.h"
#include "tests/support/TestBytes.h"

#include <QSet>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <optional>
#include <random>
#include <string>
#include <vector>

// The model decodes nothing itself: its input is the decoded text.
#define SI_NO_CONVERSION
#define SI_IMPLEMENTATION
#include <SimpleIni.h>

namespace {

bool isBlank(QChar c) { return c == QLatin1Char(' ') || c == QLatin1Char('\t'); }

QString blankTrimmed(const QString& s)
{
    qsizetype b = 0, e = s.size();
    while (b < e && isBlank(s[b]))
        ++b;
    while (e > b && isBlank(s[e - 1]))
        --e;
    return s.mid(b, e - b);
}

// Names fold A..Z only.
QString folded(const QString& s)
{
    QString out = s;
    for (QChar& c : out)
        if (c >= QLatin1Char('A') && c <= QLatin1Char('Z'))
            c = QChar(c.unicode() + ('a' - 'A'));
    return out;
}

// Section or key name of a line as SimpleIni would read it (no name: neither).
struct ModelLine {
    enum { Other, Section, Key } kind = Other;
    QString name;
};

ModelLine modelClassify(const QString& line)
{
    const QString t = blankTrimmed(line);
    if (t.isEmpty() || t[0] == QLatin1Char(';') || t[0] == QLatin1Char('#'))
        return {};
    if (t[0] == QLatin1Char('[')) {
        const qsizetype close = t.indexOf(QLatin1Char(']'));
        return close < 0 ? ModelLine{} : ModelLine{ModelLine::Section, blankTrimmed(t.mid(1, close - 1))};
    }
    const qsizetype eq = t.indexOf(QLatin1Char('='));
    if (eq <= 0)
        return {};
    return {ModelLine::Key, blankTrimmed(t.left(eq))};
}

class ModelReader {
public:
    explicit ModelReader(const QString& text)
    {
        QStringList view;
        QSet<QString> sections, keys;
        bool inSection = false, skipping = true;
        const QStringList lines = QString(text).replace(QLatin1String("\r\n"), QLatin1String("\n")).replace(QLatin1Char('\r'), QLatin1Char('\n')).split(QLatin1Char('\n'));
        for (const QString& line : lines) {
            const ModelLine k = modelClassify(line);
            if (k.kind == ModelLine::Section) {
                inSection = true;
                skipping = sections.contains(folded(k.name));
                sections.insert(folded(k.name));
                keys.clear();
                view << (skipping ? QString() : line);
                continue;
            }
            const bool repeatedKey = k.kind == ModelLine::Key && keys.contains(folded(k.name));
            if (k.kind == ModelLine::Key)
                keys.insert(folded(k.name));
            const bool openBracket = blankTrimmed(line).startsWith(QLatin1Char('['));  // no "]": not a section
            view << ((!inSection || skipping || repeatedKey || openBracket) ? QString() : line);
        }
        const std::string bytes = view.join(QLatin1Char('\n')).toStdString();
        ini_.LoadData(bytes.data(), bytes.size());
    }

    QStringList sections() const
    {
        CSimpleIniA::TNamesDepend names;
        ini_.GetAllSections(names);
        names.sort(CSimpleIniA::Entry::LoadOrder());
        QStringList out;
        for (const auto& n : names)
            out << QString::fromUtf8(n.pItem);
        return out;
    }

    QStringList keys(const QString& section) const
    {
        CSimpleIniA::TNamesDepend names;
        ini_.GetAllKeys(section.toUtf8().constData(), names);
        names.sort(CSimpleIniA::Entry::LoadOrder());
        QStringList out;
        for (const auto& n : names)
            out << QString::fromUtf8(n.pItem);
        return out;
    }

    std::optional<QString> read(const QString& section, const QString& key) const
    {
        const char* v = ini_.GetValue(section.toUtf8().constData(), key.toUtf8().constData(), nullptr);
        if (!v)
            return std::nullopt;
        QString s = QString::fromUtf8(v).trimmed();
        if (s.size() >= 2 && (s[0] == QLatin1Char('"') || s[0] == QLatin1Char('\'')) && s.back() == s[0])
            s = s.mid(1, s.size() - 2);
        return s;
    }

    void set(const QString& section, const QString& key, const QString& plainValue)
    {
        ini_.SetValue(section.toUtf8().constData(), key.toUtf8().constData(), plainValue.toUtf8().constData());
    }

private:
    CSimpleIniA ini_{true, false, false};
};

// Every name either reader knows, in the case written and folded both ways, plus names neither has.
QStringList probes(const QStringList& names)
{
    QStringList out = {QString(), QStringLiteral("none"), QStringLiteral("A"), QStringLiteral("k")};
    for (const QString& n : names)
        out << n << n.toUpper() << n.toLower() << n + QLatin1Char(' ');
    return out;
}

// Whether profile reads exactly as the model; the first difference otherwise.
::testing::AssertionResult readsAsModel(const Profile& profile, const ModelReader& model)
{
    if (profile.sections() != model.sections())
        return ::testing::AssertionFailure() << "sections: " << profile.sections().join('|').toStdString() << " instead of "
                                             << model.sections().join('|').toStdString();
    for (const QString& section : probes(model.sections())) {
        if (profile.keys(section) != model.keys(section))
            return ::testing::AssertionFailure() << "keys of [" << section.toStdString() << "]: " << profile.keys(section).join('|').toStdString()
                                                 << " instead of " << model.keys(section).join('|').toStdString();
        for (const QString& key : probes(model.keys(section))) {
            const std::optional<QString> expected = model.read(section, key);
            if (profile.hasKey(section, key) != expected.has_value() ||
                profile.readString(section, key, QStringLiteral("<missing>")) != expected.value_or(QStringLiteral("<missing>")))
                return ::testing::AssertionFailure() << "[" << section.toStdString() << "] " << key.toStdString() << ": "
                                                     << profile.readString(section, key, "<missing>").toStdString() << " instead of "
                                                     << expected.value_or("<missing>").toStdString();
        }
    }
    return ::testing::AssertionSuccess();
}

}  // namespace

TEST(ProfileReaderModel, TrickyLinesReadAsTheModelReadsThem)
{
    const QByteArray cases[] = {
        "",
        "k=1\n[A]\nk=2\n",
        "[A]\nk=1\nK=2\n[a]\nk=3\nj=4\n[B]\n",
        "[A]\n[B\nk=1\n",                        // "[" without "]" keeps the section
        "[A]\n  [ b c ]  tail\nk = v v \n",      // blanks around names, text after "]"
        "[[x]]\nk=1\n[]\nk=2\n",                // brackets in a name, the empty name
        "[A]\n=1\n =2\nnoequals\n;k=3\n#k=4\nk==5\n",
        "[A]\r\nk=1\rj=2\nl=3\r\n\r\n[B]\rk=x",  // every line end, no end on the last line
        "[A]\nk=\"a\"\nj='b'\nl=\"c'\nm=\"\"\nn= \" x \" \n",
        "[A]\nk=\t1\t\n\tj\t=\t2\n",
        "[A]\nx[=1\n[y]=2\nz=[w]\n",
        "\xEF\xBB\xBF[A]\nk=1\n",
        "[\xC3\x84]\n\xC3\xA4=\xC3\xBC\n[\xC3\xA4]\nk=2\n",  // only A..Z fold
        "[A]\nk=1\n[B]\nk=2\n[A]\nk=3\n[b]\nj=4\n",
        "[A]\nk\x0B=1\nj=\x0B" "2\x0B\n",               // a vertical tab is no blank, but values lose it
    };
    for (const QByteArray& bytes : cases) {
        SCOPED_TRACE(bytes.toStdString());
        QTemporaryDir dir;
        const QString path = dir.filePath("a.ini");
        writeAll(path, bytes);
        const Profile profile(path);
        EXPECT_TRUE(readsAsModel(profile, ModelReader(decodeTextFile(std::string_view(bytes.constData(), static_cast<std::size_t>(bytes.size()))))));
    }
}

TEST(ProfileReaderModel, FilesMixedFromTrickyLinesReadAsTheModelReadsThem)
{
    const char* const fragments[] = {
        "[A]", "[a]", "[B]", " [ b ] x", "[B", "[]", "[[c]", "\t[C]\t", "[A]=z", "k=1", "K = 2 ", "k2=\"q\"",
        "j='x' ", "J=", " =x", "=y", "; c", "# c", "noeq", "x[=1", "\xC3\x84=\xC3\xBC", "key with blank = v v ",
        "k=a=b", "", "  ", "l= \"m\" ",
    };
    const char* const ends[] = {"\n", "\r\n", "\r"};
    std::mt19937 random(2126);
    QTemporaryDir dir;
    const QString path = dir.filePath("a.ini");
    for (int file = 0; file < 400; ++file) {
        QByteArray bytes;
        const int lines = static_cast<int>(random() % 24);
        for (int i = 0; i < lines; ++i) {
            bytes += fragments[random() % std::size(fragments)];
            if (i + 1 < lines || random() % 2)
                bytes += ends[random() % 3];
        }
        SCOPED_TRACE(bytes.toStdString());
        writeAll(path, bytes);
        Profile profile(path);
        ModelReader model(decodeTextFile(std::string_view(bytes.constData(), static_cast<std::size_t>(bytes.size()))));
        ASSERT_TRUE(readsAsModel(profile, model));
        // Values set in memory read back before any save, in names of any case, new ones last.
        for (const auto& [section, key] : {std::pair{"a", "K"}, {"b", "new"}, {"New", "k"}, {"NEW", "K"}}) {
            profile.setString(section, key, QStringLiteral("v%1").arg(file));
            model.set(section, key, QStringLiteral("v%1").arg(file));
        }
        ASSERT_TRUE(readsAsModel(profile, model));
    }
}

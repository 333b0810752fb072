// Profile: one pass over the decoded text indexes what a Windows profile reader would see
// (names hashed, values left where they stand in the text), so a file of any shape reads in
// linear time; saving edits the file's own lines, so that everything a save does not change stays
// exactly as it was, line ends and encoding included.
#include "platform/Profile.h"

#include "platform/CheckedFileWriter.h"
#include "platform/Cp1252.h"

#include <QFile>
#include <QHashFunctions>
#include <algorithm>
#include <array>
#include <cstdint>
#include <deque>
#include <filesystem>
#include <optional>
#include <system_error>
#include <vector>

namespace {
// How a line reads: editing the lines and reading them must agree on this.
struct LineKind {
    enum { Other, Section, Key } kind = Other;
    QStringView name;  // section or key name, trimmed; a view into the line
    qsizetype equals = -1;  // of a key: where its "=" stands in the line
};

bool isIniSpace(QChar c) { return c == QLatin1Char(' ') || c == QLatin1Char('\t'); }

// Blanks as the profile functions trim them (not Qt's wider notion of white space).
QStringView iniTrimmedView(QStringView text)
{
    qsizetype b = 0, e = text.size();
    while (b < e && isIniSpace(text[b]))
        ++b;
    while (e > b && isIniSpace(text[e - 1]))
        --e;
    return text.mid(b, e - b);
}

QString iniTrimmed(QStringView text) { return iniTrimmedView(text).toString(); }

LineKind classify(QStringView line)
{
    qsizetype i = 0;
    while (i < line.size() && isIniSpace(line[i]))
        ++i;
    if (i == line.size() || line[i] == QLatin1Char(';') || line[i] == QLatin1Char('#'))
        return {};
    if (line[i] == QLatin1Char('[')) {
        const qsizetype close = line.indexOf(QLatin1Char(']'), i + 1);
        if (close < 0)
            return {};
        return {LineKind::Section, iniTrimmedView(line.mid(i + 1, close - i - 1))};
    }
    const qsizetype eq = line.indexOf(QLatin1Char('='), i);
    if (eq < 0)
        return {};
    const QStringView key = iniTrimmedView(line.mid(i, eq - i));
    if (key.isEmpty())
        return {};
    return {LineKind::Key, key, eq};
}

// Names fold A..Z only; a wider folding would match names that the profile functions keep apart.
char16_t foldChar(char16_t c) { return (c >= 'A' && c <= 'Z') ? static_cast<char16_t>(c - 'A' + 'a') : c; }

bool sameName(QStringView a, QStringView b)
{
    if (a.size() != b.size())
        return false;
    for (qsizetype i = 0; i < a.size(); ++i)
        if (foldChar(a[i].unicode()) != foldChar(b[i].unicode()))
            return false;
    return true;
}

// Equal for names sameName matches: FNV-1a over the folded code units, started from the process's
// random hash seed (a file is untrusted: names chosen to collide under a fixed start would make
// every lookup walk them all again), its bits mixed at the end so that the low ones, which pick
// the slot, depend on every character. Far cheaper than qHash's SipHash for the short names here.
std::uint32_t foldedHash(QStringView name, std::uint64_t seed = 0)
{
    static const std::uint64_t start = 14695981039346656037ull ^ static_cast<std::uint64_t>(QHashSeed::globalSeed());
    std::uint64_t h = start ^ (seed * 0x9E3779B97F4A7C15ull);
    for (QChar c : name) {
        h ^= foldChar(c.unicode());
        h *= 1099511628211ull;
    }
    h ^= h >> 33;
    h *= 0xFF51AFD7ED558CCDull;
    h ^= h >> 33;
    h *= 0xC4CEB9FE1A85EC53ull;
    h ^= h >> 33;
    return static_cast<std::uint32_t>(h);
}

// A hash table of positions in a vector kept elsewhere (open addressing, at most half full): one
// allocation per doubling instead of one per name.
class SlotTable {
public:
    // The position of the entry equal(position) accepts, if there is one.
    template <class Equal>
    std::optional<std::uint32_t> find(std::uint32_t hash, Equal equal) const
    {
        if (slots_.empty())
            return std::nullopt;
        const std::size_t mask = slots_.size() - 1;
        for (std::size_t i = hash & mask;; i = (i + 1) & mask) {
            const Slot& s = slots_[i];
            if (s.position == 0)
                return std::nullopt;
            if (s.hash == hash && equal(s.position - 1))
                return s.position - 1;
        }
    }

    // The position of an equal entry, or position after recording it (second: whether it was new).
    template <class Equal>
    std::pair<std::uint32_t, bool> findOrAdd(std::uint32_t hash, std::uint32_t position, Equal equal)
    {
        if ((used_ + 1) * 2 > slots_.size())
            grow();
        const std::size_t mask = slots_.size() - 1;
        for (std::size_t i = hash & mask;; i = (i + 1) & mask) {
            Slot& s = slots_[i];
            if (s.position == 0) {
                s = {position + 1, hash};
                ++used_;
                return {position, true};
            }
            if (s.hash == hash && equal(s.position - 1))
                return {s.position - 1, false};
        }
    }

private:
    struct Slot {
        std::uint32_t position = 0;  // position + 1; 0 for a free slot
        std::uint32_t hash = 0;
    };

    void grow()
    {
        std::vector<Slot> old = std::move(slots_);
        slots_.assign(std::max<std::size_t>(64, old.size() * 2), Slot{});
        const std::size_t mask = slots_.size() - 1;
        for (const Slot& s : old) {
            if (s.position == 0)
                continue;
            std::size_t i = s.hash & mask;
            while (slots_[i].position != 0)
                i = (i + 1) & mask;
            slots_[i] = s;
        }
    }

    std::vector<Slot> slots_;
    std::size_t used_ = 0;
};

bool isQuote(QChar c) { return c == QLatin1Char('"') || c == QLatin1Char('\''); }

// The profile functions drop one pair of matching quotes around a (trimmed) value.
QString unquoted(const QString& trimmed)
{
    if (trimmed.size() >= 2 && isQuote(trimmed.front()) && trimmed.back() == trimmed.front())
        return trimmed.mid(1, trimmed.size() - 2);
    return trimmed;
}

// How a value goes into the file so that a reader gets it back: as it is, unless it would lose a
// pair of quotes on the way in, which a further pair protects.
QString onDisk(const QString& value)
{
    if (unquoted(value) != value)
        return QLatin1Char('"') + value + QLatin1Char('"');
    return value;
}

// The value as readString gives it, from the value as it stands in the file (blanks trimmed).
QString readerValue(QStringView stored)
{
    return unquoted(stored.trimmed().toString());
}

// The value a reader takes from a key line.
QString lineValue(const QString& line)
{
    return readerValue(iniTrimmedView(QStringView(line).mid(line.indexOf(QLatin1Char('=')) + 1)));
}

// One line of the file with its own line end ("\r\n", "\n", "\r", or empty for a last line without).
struct Line {
    QString text;
    QString end;
};
using Lines = std::vector<Line>;

Lines splitLines(const QString& text, QString& dominantEnd)
{
    Lines lines;
    // Ends in the order CR LF, LF, CR; the most frequent one is what new lines get, the first
    // seen of equally frequent ones wins.
    std::array<int, 3> counts{};
    std::array<qsizetype, 3> firstSeen{-1, -1, -1};
    const std::array<QString, 3> ends = {QStringLiteral("\r\n"), QStringLiteral("\n"), QStringLiteral("\r")};
    qsizetype start = 0;
    for (qsizetype i = 0; i < text.size(); ++i) {
        int kind = -1;
        if (text[i] == QLatin1Char('\r'))
            kind = (i + 1 < text.size() && text[i + 1] == QLatin1Char('\n')) ? 0 : 2;
        else if (text[i] == QLatin1Char('\n'))
            kind = 1;
        if (kind < 0)
            continue;
        lines.push_back({text.mid(start, i - start), ends[static_cast<std::size_t>(kind)]});
        ++counts[static_cast<std::size_t>(kind)];
        if (firstSeen[static_cast<std::size_t>(kind)] < 0)
            firstSeen[static_cast<std::size_t>(kind)] = i;
        if (kind == 0)
            ++i;
        start = i + 1;
    }
    if (start < text.size())
        lines.push_back({text.mid(start), QString()});
    int best = -1;
    for (int k = 0; k < 3; ++k) {
        const auto u = static_cast<std::size_t>(k);
        if (counts[u] == 0)
            continue;
        const auto b = static_cast<std::size_t>(best);
        if (best < 0 || counts[u] > counts[b] || (counts[u] == counts[b] && firstSeen[u] < firstSeen[b]))
            best = k;
    }
    if (best >= 0)
        dominantEnd = ends[static_cast<std::size_t>(best)];
    return lines;
}

// Sets key in every place a reader could find it (duplicate keys and sections included), so that
// whichever occurrence a reader takes, it sees the new value; an occurrence that already reads as
// the value keeps its line. The first section of that name must hold the key, since it is the one
// readers take: a key missing there goes after its last entry; a missing section is appended.
void applyToLines(Lines& lines, const QString& section, const QString& key, const QString& value, const QString& newEnd)
{
    const auto entry = [&] { return Line{key + QLatin1Char('=') + onDisk(value), newEnd}; };
    QString current;  // entries before the first section header belong to the unnamed section
    bool inFirst = section.isEmpty();
    bool seenFirst = section.isEmpty();
    bool inFirstHasKey = false;
    qsizetype firstEnd = -1;  // last non-blank line of the first section (its header when empty)
    for (qsizetype i = 0; i < static_cast<qsizetype>(lines.size()); ++i) {
        Line& line = lines[static_cast<std::size_t>(i)];
        const LineKind k = classify(line.text);
        if (k.kind == LineKind::Section) {
            current = k.name.toString();
            inFirst = !seenFirst && sameName(current, section);
            if (inFirst) {
                seenFirst = true;
                firstEnd = i;
            }
            continue;
        }
        if (inFirst && !line.text.trimmed().isEmpty())
            firstEnd = i;
        if (k.kind == LineKind::Key && sameName(current, section) && sameName(k.name, key)) {
            if (inFirst)
                inFirstHasKey = true;
            if (lineValue(line.text) != value)
                line.text = k.name.toString() + QLatin1Char('=') + onDisk(value);
        }
    }
    if (inFirstHasKey)
        return;
    if (seenFirst) {
        const auto at = static_cast<std::size_t>(firstEnd + 1);
        if (at > 0 && lines[at - 1].end.isEmpty())
            lines[at - 1].end = newEnd;  // the last line of the file had no line end
        lines.insert(lines.begin() + static_cast<std::ptrdiff_t>(at), entry());
        return;
    }
    if (!lines.empty()) {
        if (lines.back().end.isEmpty())
            lines.back().end = newEnd;
        if (!lines.back().text.trimmed().isEmpty())
            lines.push_back({QString(), newEnd});
    }
    lines.push_back({QLatin1Char('[') + section + QLatin1Char(']'), newEnd});
    lines.push_back(entry());
}

// Code units as they stand, unpaired surrogates included, so a save gives back the same bytes.
QString fromUtf16(const QByteArray& raw, bool bigEndian)
{
    QString text;
    text.reserve(raw.size() / 2);
    for (qsizetype i = 2; i + 1 < raw.size(); i += 2) {
        const auto a = static_cast<unsigned char>(raw[i]);
        const auto b = static_cast<unsigned char>(raw[i + 1]);
        text += QChar(static_cast<char16_t>(bigEndian ? (a << 8 | b) : (b << 8 | a)));
    }
    return text;
}

std::string toUtf16(const QString& text, bool bigEndian)
{
    std::string out;
    out.reserve(static_cast<std::size_t>(text.size()) * 2 + 2);
    const auto put = [&](char16_t u) {
        const char hi = static_cast<char>(u >> 8);
        const char lo = static_cast<char>(u & 0xFF);
        out += bigEndian ? hi : lo;
        out += bigEndian ? lo : hi;
    };
    put(0xFEFF);
    for (QChar c : text)
        put(c.unicode());
    return out;
}

// What a Windows profile reader sees of a file: the first section of each name with the first key
// of each name in it; entries before the first section belong to none. Names and values are views
// into the decoded text (or into values set since), so reading allocates per table, not per line.
class ReaderIndex {
public:
    // Indexes text, which must outlive the index and stay unchanged.
    void load(QStringView text)
    {
        bool inSection = false;
        bool skipping = true;  // in a repeated section: its lines are not looked at
        std::uint32_t current = 0;
        const qsizetype n = text.size();
        qsizetype start = 0;
        while (start < n) {
            qsizetype end = start;
            while (end < n && text[end] != QLatin1Char('\r') && text[end] != QLatin1Char('\n'))
                ++end;
            const QStringView line = text.mid(start, end - start);
            start = end + 1;
            if (end + 1 < n && text[end] == QLatin1Char('\r') && text[end + 1] == QLatin1Char('\n'))
                ++start;
            const LineKind k = classify(line);
            if (k.kind == LineKind::Section) {
                inSection = true;
                const auto [index, added] = addSection(k.name);
                skipping = !added;
                current = index;
                continue;
            }
            // Other lines hold nothing to read; a "[" line without "]" opens no section either.
            if (inSection && !skipping && k.kind == LineKind::Key)
                addKey(current, k.name, iniTrimmedView(line.mid(k.equals + 1)));
        }
    }

    // The value as it stands in the file (blanks trimmed), or nothing for a missing key.
    std::optional<QStringView> value(QStringView section, QStringView key) const
    {
        const std::optional<std::uint32_t> s = findSection(section);
        if (!s)
            return std::nullopt;
        const std::optional<std::uint32_t> k =
            keyAt_.find(keyHash(*s, key), [&](std::uint32_t i) { return keys_[i].section == *s && sameName(keys_[i].name, key); });
        if (!k)
            return std::nullopt;
        return keys_[*k].value;
    }

    // Sets a value in memory: an existing key keeps its place and name; a new one goes last.
    void set(const QString& section, const QString& key, const QString& stored)
    {
        std::optional<std::uint32_t> s = findSection(section);
        if (!s)
            s = addSection(owned_.emplace_back(section)).first;
        const QString& ownValue = owned_.emplace_back(stored);
        const auto [k, added] = addKey(*s, key, ownValue);
        if (added)
            keys_[k].name = owned_.emplace_back(key);  // the caller's string need not live on
        else
            keys_[k].value = ownValue;
    }

    QStringList sections() const
    {
        QStringList out;
        out.reserve(static_cast<qsizetype>(sections_.size()));
        for (const Section& s : sections_)
            out << s.name.toString();
        return out;
    }

    QStringList keys(QStringView section) const
    {
        QStringList out;
        const std::optional<std::uint32_t> s = findSection(section);
        if (!s)
            return out;
        const std::vector<std::uint32_t>& order = sections_[*s].keys;
        out.reserve(static_cast<qsizetype>(order.size()));
        for (std::uint32_t k : order)
            out << keys_[k].name.toString();
        return out;
    }

private:
    struct Section {
        QStringView name;
        std::vector<std::uint32_t> keys;  // positions in keys_, in the order read or set
    };
    struct Key {
        std::uint32_t section;
        QStringView name;
        QStringView value;
    };

    static std::uint32_t keyHash(std::uint32_t section, QStringView name) { return foldedHash(name, section + 1ull); }

    std::optional<std::uint32_t> findSection(QStringView name) const
    {
        return sectionAt_.find(foldedHash(name), [&](std::uint32_t i) { return sameName(sections_[i].name, name); });
    }

    std::pair<std::uint32_t, bool> addSection(QStringView name)
    {
        const auto position = static_cast<std::uint32_t>(sections_.size());
        const auto found = sectionAt_.findOrAdd(foldedHash(name), position, [&](std::uint32_t i) { return sameName(sections_[i].name, name); });
        if (found.second)
            sections_.push_back({name, {}});
        return found;
    }

    std::pair<std::uint32_t, bool> addKey(std::uint32_t section, QStringView name, QStringView value)
    {
        const auto position = static_cast<std::uint32_t>(keys_.size());
        const auto found = keyAt_.findOrAdd(keyHash(section, name), position, [&](std::uint32_t i) {
            return keys_[i].section == section && sameName(keys_[i].name, name);
        });
        if (found.second) {
            keys_.push_back({section, name, value});
            sections_[section].keys.push_back(position);
        }
        return found;
    }

    std::vector<Section> sections_;
    SlotTable sectionAt_;
    std::vector<Key> keys_;
    SlotTable keyAt_;
    std::deque<QString> owned_;  // names and values set in memory, which the views above point into
};

}  // namespace

struct Profile::Impl {
    // The decoded file as it was read; the index points into it.
    QString text;
    ReaderIndex index;
    // The file as it was read (or last saved), line by line: a save edits these lines instead of
    // regenerating the file, so comments, blank lines and everything else stay as they were.
    // Split only when a save needs them: reading has no use for them.
    mutable std::optional<Lines> lines;
    mutable QString newline = QStringLiteral("\n");
    Encoding encoding = Encoding::Ansi;
    struct Change {
        QString section, key, value;
    };
    std::vector<Change> pending;

    const Lines& fileLines() const
    {
        if (!lines)
            lines = splitLines(text, newline);
        return *lines;
    }

    Lines withChanges() const
    {
        Lines out = fileLines();
        for (const Change& c : pending)
            applyToLines(out, c.section, c.key, c.value, newline);
        return out;
    }

    std::string encode(const Lines& ls) const
    {
        QString text;
        for (const Line& l : ls)
            text += l.text + l.end;
        if (encoding != Encoding::Ansi)
            return toUtf16(text, encoding == Encoding::Utf16BE);
        // Windows-1252 as the earlier program wrote, unless those bytes would be read back as
        // other text: a save must not change what the next reader sees beyond the keys it set.
        // That happens when the bytes pass as UTF-8 (or begin like its signature), or when a
        // character has no Windows-1252 form; UTF-8 then keeps the text exactly.
        // Bytes that begin like a UTF-16 mark would be read back as UTF-16 altogether; a UTF-8
        // signature then keeps the text.
        const auto readsBackAs = [](const std::string& bytes) {
            if (bytes.starts_with("\xFF\xFE") || bytes.starts_with("\xFE\xFF"))
                return QString();
            return decodeTextFile(bytes);
        };
        for (std::string bytes : {toCp1252(text), text.toStdString()}) {
            if (readsBackAs(bytes) == text)
                return bytes;
        }
        return "\xEF\xBB\xBF" + text.toStdString();
    }
};

Profile::Profile(QString path) : path_(std::move(path)), impl_(std::make_unique<Impl>())
{
    namespace fs = std::filesystem;
    std::error_code ec;
    const fs::path native(QFile::encodeName(path_).toStdString());
    const fs::file_status status = fs::status(native, ec);
    if (ec || !fs::exists(status))
        return;
    existed_ = true;
    // Checked before opening: a FIFO would block the open, and a huge file is never read.
    if (!fs::is_regular_file(status)) {
        refusal_ = Refusal::NotAFile;
        return;
    }
    QFile f(path_);
    if (!f.open(QIODevice::ReadOnly)) {
        refusal_ = Refusal::NotAFile;
        return;
    }
    if (f.size() > MaxFileSize) {
        refusal_ = Refusal::TooLarge;
        return;
    }
    // Bounded even if the file grew since the size was taken.
    const QByteArray raw = f.read(MaxFileSize + 1);
    if (raw.size() > MaxFileSize) {
        refusal_ = Refusal::TooLarge;
        return;
    }

    QString text;
    const bool le = raw.startsWith("\xFF\xFE");
    const bool be = raw.startsWith("\xFE\xFF");
    if (le || be) {
        impl_->encoding = le ? Encoding::Utf16LE : Encoding::Utf16BE;
        text = fromUtf16(raw, be);
        if (raw.size() % 2 != 0 || text.contains(QChar(0))) {
            refusal_ = Refusal::NotText;
            return;
        }
    } else {
        // A zero byte is no text: read past it would give other values than the Windows program
        // saw, and a save would turn the file into something else.
        if (raw.contains('\0')) {
            refusal_ = Refusal::NotText;
            return;
        }
        // decodeTextFile drops a UTF-8 signature: it has no Windows-1252 form, and written back
        // it would spoil the first line.
        text = decodeTextFile(std::string_view(raw.constData(), static_cast<std::size_t>(raw.size())));
    }
    impl_->text = std::move(text);
    impl_->index.load(impl_->text);
}

Profile::~Profile() = default;

Profile::Encoding Profile::encoding() const
{
    return impl_->encoding;
}

bool Profile::hasKey(const QString& section, const QString& key) const
{
    return impl_->index.value(section, key).has_value();
}

QString Profile::readString(const QString& section, const QString& key, const QString& defaultValue) const
{
    const std::optional<QStringView> v = impl_->index.value(section, key);
    if (!v)
        return defaultValue;
    return readerValue(*v);
}

int Profile::readInt(const QString& section, const QString& key, int defaultValue) const
{
    if (!hasKey(section, key))
        return defaultValue;
    const QString v = readString(section, key);
    qsizetype i = 0;
    while (i < v.size() && isIniSpace(v[i]))
        ++i;
    bool negative = false;
    if (i < v.size() && v[i] == QLatin1Char('-')) {
        negative = true;
        ++i;
    }
    std::uint32_t value = 0;
    for (; i < v.size() && v[i] >= QLatin1Char('0') && v[i] <= QLatin1Char('9'); ++i)
        value = value * 10u + static_cast<std::uint32_t>(v[i].unicode() - '0');
    if (negative)
        value = 0u - value;
    return static_cast<int>(value);
}

QStringList Profile::sections() const
{
    return impl_->index.sections();
}

QStringList Profile::keys(const QString& section) const
{
    return impl_->index.keys(section);
}

void Profile::setString(const QString& section, const QString& key, const QString& value)
{
    // A line break inside a value would end the entry early and turn the rest into lines of
    // their own (even into forged keys); a zero character would make the file unreadable.
    QString single = value;
    for (QChar& c : single)
        if (c == QLatin1Char('\r') || c == QLatin1Char('\n') || c == QChar(0))
            c = QLatin1Char(' ');
    const QString trimmed = iniTrimmed(single);
    impl_->index.set(section, key, onDisk(trimmed));
    impl_->pending.push_back({iniTrimmed(section), iniTrimmed(key), trimmed});
}

std::string Profile::serialize() const
{
    return impl_->encode(impl_->withChanges());
}

bool Profile::save()
{
    // A refused file read as empty: writing the few keys set would destroy whatever it holds.
    if (refused()) {
        error_ = QStringLiteral("\"%1\" is %2; it was not changed").arg(path_, profileRefusalText(refusal_));
        return false;
    }
    Lines lines = impl_->withChanges();
    if (!writeFileChecked(path_, impl_->encode(lines), &error_))
        return false;
    error_.clear();
    impl_->lines = std::move(lines);
    impl_->pending.clear();
    existed_ = true;
    return true;
}

bool Profile::writeString(const QString& section, const QString& key, const QString& value)
{
    setString(section, key, value);
    return save();
}

QString profileRefusalText(Profile::Refusal refusal)
{
    switch (refusal) {
    case Profile::Refusal::None:
        return {};
    case Profile::Refusal::NotAFile:
        return QStringLiteral("not a readable regular file");
    case Profile::Refusal::TooLarge:
        return QStringLiteral("larger than 1 MB");
    case Profile::Refusal::NotText:
        return QStringLiteral("not a text file (zero bytes)");
    }
    return {};
}

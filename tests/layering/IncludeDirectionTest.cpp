// Include directions of the product's sources against the table of allowed module dependencies, so
// that the layering is enforced by the build's own suite rather than only described.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTextStream>
#include <algorithm>
#include <map>
#include <set>
#include <string>
#include <vector>

namespace {

using Modules = std::set<std::string>;

Modules operator+(Modules a, const Modules& b)
{
    a.insert(b.begin(), b.end());
    return a;
}

// Everything that builds without widgets (pd-<folder>): the forms sit above all of it.
const Modules Core = {"platform", "texts", "link", "sim", "status", "params", "curves", "service",
                      "service/hex", "production", "production/stbl", "production/files", "report", "archive"};

// Which modules a module's files may include besides its own. A folder belongs to the longest row
// that is a prefix of its path (sim/tools is sim). A folder without a row fails, so a new module
// is placed in the layering when it is created.
const std::map<std::string, Modules>& allowedDependencies()
{
    static const std::map<std::string, Modules> table = {
        {"platform", {}},
        {"texts", {"platform"}},
        {"link", {"platform"}},
        {"report", {"platform", "texts"}},
        {"service/hex", {}},
        {"production/stbl", {}},
        {"production/files", {"service/hex"}},
        {"sim", {"platform", "link", "production/stbl"}},
        {"status", {"platform", "texts", "link"}},
        {"params", {"platform", "texts", "link"}},
        {"curves", {"platform", "texts", "link", "report"}},
        {"service", {"platform", "texts", "link", "service/hex", "params", "status"}},
        {"production", {"platform", "texts", "link", "production/stbl", "production/files"}},
        {"archive", {"platform", "texts", "link", "report", "curves", "status", "params", "service"}},
        // What every form and feature shares: the context, the window's state, the edits.
        {"ui", Core},
        // Forms and features: any logic, the shared floor, and the features they build on.
        {"params/ui", Core + Modules{"ui", "status/ui"}},
        {"status/ui", Core + Modules{"ui", "params/ui"}},
        // The report engine's preview serves every report of the program and knows none of them.
        {"report/ui", {"platform", "texts", "report"}},
        {"curves/ui", Core + Modules{"ui", "report/ui"}},
        {"service/ui", Core + Modules{"ui", "params/ui", "status/ui"}},
        {"production/ui", Core + Modules{"ui", "service/ui"}},
        {"archive/ui", Core + Modules{"ui", "report/ui", "curves/ui"}},
        {"app/ui", Core + Modules{"ui", "params/ui", "status/ui", "report/ui", "curves/ui", "service/ui",
                                  "production/ui", "archive/ui"}},
        {"app", Core + Modules{"app/ui"}},
        {"cli", Core},
    };
    return table;
}

// Trees that are not product code: tests, benchmarks and fuzzers may reach any layer.
const std::vector<std::string> SkippedTrees = {"build", "tests", "bench", "fuzz", "packaging", "cmake", ".git"};

std::string moduleOf(const std::map<std::string, Modules>& table, const std::string& folder)
{
    std::string best;
    for (const auto& [module, deps] : table) {
        const bool prefix = folder == module || folder.rfind(module + "/", 0) == 0;
        if (prefix && module.size() > best.size())
            best = module;
    }
    return best;
}

struct Violation {
    std::string file;     // relative to the root
    std::string include;  // as written; empty when the file's folder has no row
    bool operator==(const Violation&) const = default;
};

std::ostream& operator<<(std::ostream& os, const Violation& v)
{
    return os << v.file << (v.include.empty() ? " (folder not in the table)" : " includes " + v.include);
}

// Every quoted include with a folder ("link/Usbhidinterface.h") in the product's sources below
// root that the table does not allow. Generated headers ("ui_Main.h") have no folder and are local.
std::vector<Violation> checkIncludes(const QString& root, const std::map<std::string, Modules>& table)
{
    static const QRegularExpression includeLine(QStringLiteral(R"(^\s*#\s*include\s*"([^"]+)\")"));
    std::vector<Violation> found;
    const QDir base(root);
    std::vector<QString> pending{root};
    while (!pending.empty()) {
        const QDir dir(pending.back());
        pending.pop_back();
        for (const QFileInfo& entry : dir.entryInfoList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden)) {
            const std::string rel = base.relativeFilePath(entry.absoluteFilePath()).toStdString();
            if (entry.isDir()) {
                if (std::find(SkippedTrees.begin(), SkippedTrees.end(), rel) == SkippedTrees.end())
                    pending.push_back(entry.absoluteFilePath());
                continue;
            }
            const QString suffix = entry.suffix();
            if (suffix != QLatin1String("h") && suffix != QLatin1String("cpp"))
                continue;
            const std::string folder = base.relativeFilePath(entry.absolutePath()).toStdString();
            const std::string from = moduleOf(table, folder);
            if (from.empty()) {
                found.push_back({rel, {}});
                continue;
            }
            QFile file(entry.absoluteFilePath());
            if (!file.open(QIODevice::ReadOnly)) {
                found.push_back({rel, "(unreadable)"});
                continue;
            }
            QTextStream in(&file);
            while (!in.atEnd()) {
                const auto match = includeLine.match(in.readLine());
                if (!match.hasMatch())
                    continue;
                const std::string include = match.captured(1).toStdString();
                const auto slash = include.rfind('/');
                if (slash == std::string::npos)
                    continue;
                const std::string to = moduleOf(table, include.substr(0, slash));
                if (to == from)
                    continue;
                if (to.empty() || !table.at(from).count(to))
                    found.push_back({rel, include});
            }
        }
    }
    std::sort(found.begin(), found.end(),
              [](const Violation& a, const Violation& b) { return a.file + a.include < b.file + b.include; });
    return found;
}

void writeFile(const QString& path, const QByteArray& text)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(text);
}

TEST(IncludeDirection, ProductSourcesFollowTheTable)
{
    const QString root = QStringLiteral(PRESSDIAG_SOURCE_ROOT);
    ASSERT_TRUE(QFileInfo::exists(root + QStringLiteral("/link/Usbhidinterface.h"))) << root.toStdString();
    EXPECT_EQ(checkIncludes(root, allowedDependencies()), std::vector<Violation>{});
}

// The checker itself on a small tree: the forbidden directions it must catch and the ones it must let pass.
TEST(IncludeDirection, CheckerFindsForbiddenIncludes)
{
    const std::map<std::string, Modules> table = {
        {"low", {}}, {"mid", {"low"}}, {"mid/ui", {"mid", "low"}}, {"top", {"mid", "low"}}};
    struct Case {
        const char* name;
        const char* file;
        QByteArray text;
        std::vector<Violation> expected;
    };
    const std::vector<Case> cases = {
        {"downward include", "mid/A.cpp", "#include \"low/B.h\"\n", {}},
        {"own module", "low/A.cpp", "#include \"low/B.h\"\n", {}},
        {"sub-folder of a row counts as that row", "low/tools/A.cpp", "#include \"low/B.h\"\n", {}},
        {"local and system headers are not modules", "low/A.cpp", "#include \"ui_Main.h\"\n#include <QString>\n", {}},
        {"upward include", "low/A.h", "#include \"mid/B.h\"\n", {{"low/A.h", "mid/B.h"}}},
        {"sideways to a sub-module not in the row", "mid/A.cpp", "  #  include \"mid/ui/F.h\"\n", {{"mid/A.cpp", "mid/ui/F.h"}}},
        {"logic from a form is allowed, the top is not", "mid/ui/F.cpp", "#include \"mid/A.h\"\n#include \"top/W.h\"\n",
         {{"mid/ui/F.cpp", "top/W.h"}}},
        {"unknown folder included", "top/W.cpp", "#include \"tests/support/X.h\"\n", {{"top/W.cpp", "tests/support/X.h"}}},
        {"folder without a row", "other/X.cpp", "#include \"low/B.h\"\n", {{"other/X.cpp", ""}}},
        {"skipped trees are not checked", "tests/low/T.cpp", "#include \"top/W.h\"\n", {}},
    };
    for (const Case& c : cases) {
        QTemporaryDir dir;
        ASSERT_TRUE(dir.isValid());
        writeFile(dir.filePath(QString::fromLatin1(c.file)), c.text);
        EXPECT_EQ(checkIncludes(dir.path(), table), c.expected) << c.name;
    }
}

}  // namespace

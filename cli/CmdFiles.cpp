// ls and get: the tool's data store from the command line.
#include "cli/Cli.h"

#include "link/Usbhidinterface.h"
#include "platform/CheckedFileWriter.h"

#include <cstdio>
#include <vector>

namespace {
// The largest file the tool's 16-bit sized open can announce, plus the final empty chunk.
constexpr std::size_t MaxToolFileBytes = 65535 + 2 * FileChunkSize;
// More names than a day folder of the tool can hold.
constexpr int MaxListedNames = 100000;
}

int cmdLs(CliArgs& args)
{
    if (args.args.size() != 1) {
        printError(QStringLiteral("usage: ls PATTERN   (e.g. ls '20261210\\*')"));
        return ExitUsage;
    }
    auto tool = openTool(args);
    if (!tool)
        return ExitFailure;
    QString name;
    bool first = true;
    // A tool that never stops answering with names is cut off after as many as a day can hold, and
    // the listing says that it is incomplete.
    for (int i = 0; i <= MaxListedNames; ++i) {
        if (!tool->link->CmdFindFile(first, args.args[0], name)) {
            printError(QStringLiteral("the search on the tool failed"));
            return ExitFailure;
        }
        first = false;
        if (name.isEmpty())
            return ExitOk;
        if (i == MaxListedNames)
            break;
        std::printf("%s\n", name.toLocal8Bit().constData());
    }
    std::fflush(stdout);
    printError(QStringLiteral("the listing was cut off after %1 names; the tool names more").arg(MaxListedNames));
    return ExitFailure;
}

int cmdGet(CliArgs& args)
{
    if (args.args.size() != 2) {
        printError(QStringLiteral("usage: get PATH OUT   (e.g. get '20261210\\000123' cycle.bin)"));
        return ExitUsage;
    }
    auto tool = openTool(args);
    if (!tool)
        return ExitFailure;
    std::vector<std::uint8_t> buffer(MaxToolFileBytes);
    const int n = tool->link->ReadToolFile(args.args[0], buffer);
    if (n <= 0) {
        printError(QStringLiteral("could not read '%1' from the tool").arg(args.args[0]));
        return ExitFailure;
    }
    QString error;
    if (!writeFileChecked(args.args[1], std::string_view(reinterpret_cast<const char*>(buffer.data()), static_cast<std::size_t>(n)),
                          &error)) {
        printError(error);
        return ExitFailure;
    }
    std::printf("%d bytes\n", n);
    return ExitOk;
}

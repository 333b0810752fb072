// pressdiag-cli checksum FILE [--write | --check]: the checksum of a parameter-set file against its
// own "CS"; --write stores the checksum as the checksum button does; --check answers in the exit
// status (3 for a mismatch) for scripts.
#include "cli/Cli.h"

#include "params/ParameterSetFile.h"
#include "platform/CheckedFileWriter.h"

#include <cstdio>

namespace {
// --check: the file's CS differs from its checksum.
constexpr int ExitMismatch = 3;
}  // namespace

int cmdChecksum(CliArgs& args)
{
    QString path;
    bool write = false;
    bool check = false;
    for (const QString& a : args.args) {
        if (a == QLatin1String("--write")) {
            write = true;
        } else if (a == QLatin1String("--check")) {
            check = true;
        } else if (a.startsWith(QLatin1String("--")) || !path.isEmpty()) {
            printError(QStringLiteral("usage: checksum FILE [--write | --check]"));
            return ExitUsage;
        } else {
            path = a;
        }
    }
    if (path.isEmpty() || (write && check)) {
        printError(QStringLiteral("usage: checksum FILE [--write | --check]"));
        return ExitUsage;
    }
    // The program itself reads a missing file as all zeros; a script asking about a file wants to
    // know that it is not there.
    if (!isRegularFile(path)) {
        printError(QStringLiteral("cannot read %1").arg(path));
        return ExitFailure;
    }
    ParameterSetFile file(path);
    if (!file.existed()) {
        printError(QStringLiteral("cannot read %1").arg(path));
        return ExitFailure;
    }
    // A refused file reads as all zeros: its "checksum" would be that of an empty set.
    if (file.refused()) {
        printError(QStringLiteral("%1 is no parameter set: %2").arg(path, profileRefusalText(file.refusal())));
        return ExitFailure;
    }
    const std::uint16_t checksum = file.checksum();
    const std::int32_t stored = file.storedChecksum();
    std::printf("%u\nCS=%d %s\n", static_cast<unsigned>(checksum), stored, file.checksumMatches() ? "ok" : "mismatch");
    std::fflush(stdout);
    if (write && !file.writeChecksum()) {
        printError(file.errorString());
        return ExitFailure;
    }
    if (check && !file.checksumMatches())
        return ExitMismatch;
    return ExitOk;
}

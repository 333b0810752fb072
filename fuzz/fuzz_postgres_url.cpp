// Arbitrary text as the archive's postgresql:// URL (settings file, --archive-db): parsing never
// reads out of bounds, and an accepted URL yields only quoted conninfo options with plain keywords
// (nothing in it can add a keyword of its own to the driver's connection string).
#include "archive/PostgresUrl.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const QString text = QStringLiteral("postgresql://") +
                         QString::fromUtf8(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
    const PostgresUrl url = parsePostgresUrl(text);
    if (url.valid) {
        if (url.port != -1 && (url.port < 1 || url.port > 65535))
            std::abort();
        for (const QString& option : url.options) {
            const int eq = option.indexOf(QLatin1Char('='));
            // key='value': a keyword of letters, digits and '_' only, then a quoted value.
            if (eq <= 0 || option.size() < eq + 3 || option[eq + 1] != QLatin1Char('\'') || !option.endsWith(QLatin1Char('\'')))
                std::abort();
            for (int i = 0; i < eq; ++i)
                if (!(option[i].isLetterOrNumber() || option[i] == QLatin1Char('_')))
                    std::abort();
            if (option.contains(QLatin1Char(';')))
                std::abort();
        }
        (void)postgresUrlForDisplay(text);
    }
    return 0;
}

// Arbitrary files of a copied data card imported into an in-memory archive: the day folder and
// file name (untrusted, as a card reader shows them) and the bytes, checked as a cycle file and,
// when accepted, stored, listed and exported; nothing may crash or store a file the checks refuse.
#include "archive/ArchiveStore.h"
#include "archive/CardImport.h"
#include "curves/CycleFile.h"

#include <QCoreApplication>
#include <QSqlQuery>
#include <cstdint>
#include <cstdlib>
#include <memory>

namespace {
constexpr std::size_t MaxInput = 6000;
// Held for the whole run and never destroyed: at exit Qt's SQL registry is gone before a static
// object's destructor would run, and closing a connection then reaches into freed state.
ArchiveStore* store = nullptr;
}  // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv)
{
    static auto* app = new QCoreApplication(*argc, *argv);  // the SQL driver plugin
    (void)app;
    store = ArchiveStore::open(QStringLiteral(":memory:")).release();
    if (!store)
        std::abort();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size < 2 || size > MaxInput)
        return 0;
    // Byte 0: the length of "day/name" that follows; the rest is the file.
    const std::size_t pathLength = std::min<std::size_t>(data[0], size - 1);
    const QString path = QString::fromUtf8(reinterpret_cast<const char*>(data + 1), static_cast<qsizetype>(pathLength));
    const QByteArray bytes(reinterpret_cast<const char*>(data + 1 + pathLength), static_cast<qsizetype>(size - 1 - pathLength));
    const qsizetype cut = path.indexOf(QLatin1Char('/'));
    const QString day = cut < 0 ? path : path.left(cut);
    const QString name = cut < 0 ? QString() : path.mid(cut + 1);

    const StoreOutcome outcome = importCardFile(*store, QStringLiteral("FUZZ"), day, name, bytes);
    const auto span = std::span<const std::uint8_t>(reinterpret_cast<const std::uint8_t*>(bytes.constData()),
                                                    static_cast<std::size_t>(bytes.size()));
    const bool acceptable = CycleFile::headerValid(span) && static_cast<std::size_t>(bytes.size()) <= CycleFileMaxSize &&
                            dayFromFolder(day).isValid();
    if ((outcome == StoreOutcome::Added || outcome == StoreOutcome::AlreadyStored) && !acceptable)
        std::abort();
    if (outcome == StoreOutcome::Added) {
        const auto stored = store->cycle(QStringLiteral("FUZZ"), day, name);
        if (!stored || store->cycleData(stored->id) != bytes)
            std::abort();
    }
    // Keep the database small so that every run stays fast.
    QSqlQuery(store->database()).exec(QStringLiteral("DELETE FROM cycles"));
    return 0;
}

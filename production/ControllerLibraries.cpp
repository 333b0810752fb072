// Loading the two controller libraries by name.
#include "production/ControllerLibraries.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QLibrary>

namespace {

// Resolves name into fn; false (with the message) when the library lacks it.
template <typename Fn>
bool resolve(QLibrary& lib, const char* name, Fn& fn, const QString& fileName, QString& message)
{
    // The symbol is cast to the field's own function-pointer type, and Fn is taken by reference,
    // so a missing symbol leaves the field null as well as producing false.
    fn = reinterpret_cast<Fn>(lib.resolve(name));
    if (fn)
        return true;
    // Names only the function that failed. The && chain in load stops at the first failure, so
    // later missing names go unreported.
    message = QStringLiteral("Fehler beim Laden der Funktion '%1' aus der %2").arg(QLatin1String(name), fileName);
    return false;
}

// The first folder, in list order, that holds a file of this name which also loads wins. A file
// that exists but fails to load is dropped at the end of its iteration, and the next folder is
// tried. Null when no folder yields one.
std::unique_ptr<QLibrary> open(const QStringList& folders, const QString& fileName)
{
    for (const QString& folder : folders) {
        const QString path = QDir(folder).filePath(fileName);
        // Only a regular file at that exact path is handed to QLibrary; folders without it are
        // passed over.
        if (!QFileInfo(path).isFile())
            continue;
        auto lib = std::make_unique<QLibrary>(path);
        if (lib->load())
            return lib;
    }
    return nullptr;
}

}  // namespace

QString ControllerLibraries::stblFileName()
{
#if defined(_WIN32)
    return QStringLiteral("STBLLIB.dll");
#else
    return QStringLiteral("libSTBLLIB.so");
#endif
}

QString ControllerLibraries::filesFileName()
{
#if defined(_WIN32)
    return QStringLiteral("FILES.dll");
#else
    return QStringLiteral("libFILES.so");
#endif
}

QStringList ControllerLibraries::defaultFolders()
{
    QStringList folders;
    // Without an application object there is no program folder, so the list stays empty and load
    // reports the library as not loaded.
    if (QCoreApplication::instance()) {
        const QString bin = QCoreApplication::applicationDirPath();
        folders << bin;
#ifdef PRESSDIAG_PRIVATE_LIBDIR
        // Installed (or unpacked) as <prefix>/bin beside <prefix>/lib/pressdiag.
        folders << QDir::cleanPath(bin + QStringLiteral("/../") + QStringLiteral(PRESSDIAG_PRIVATE_LIBDIR));
#endif
    }
    return folders;
}

ControllerLibraries::ControllerLibraries(QStringList folders) : folders_(std::move(folders)) {}

ControllerLibraries::~ControllerLibraries() { unload(); }

// Works on a half-loaded state too, since each library is checked before unloading.
void ControllerLibraries::unload()
{
    if (stblLib_)
        stblLib_->unload();
    if (filesLib_)
        filesLib_->unload();
    // Dropped only after unload, so the QLibrary objects are gone before any caller can reach them
    // again.
    stblLib_.reset();
    filesLib_.reset();
    // Every function pointer goes back to null, so none still points into a library that was just
    // unloaded.
    stbl = {};
    files = {};
    loaded_ = false;
}

std::optional<QString> ControllerLibraries::load()
{
    // A second call after success reloads nothing and reports success.
    if (loaded_)
        return std::nullopt;
    const QString stblName = stblFileName(), filesName = filesFileName();
    // STBL is opened first; if it is missing, FILES is never looked for and its name never appears
    // in the message.
    stblLib_ = open(folders_, stblName);
    if (!stblLib_) {
        // Undoes everything done so far, so a failed load leaves nothing loaded.
        unload();
        return QStringLiteral("%1 nicht geladen").arg(stblName);
    }
    filesLib_ = open(folders_, filesName);
    if (!filesLib_) {
        unload();
        return QStringLiteral("%1 nicht geladen").arg(filesName);
    }
    QString m;
    QLibrary& s = *stblLib_;
    QLibrary& f = *filesLib_;
    // Evaluation short-circuits left to right, so this order decides which missing entry point
    // ends up in m.
    const bool ok =
        resolve(s, "SetCOMSettings", stbl.SetCOMSettings, stblName, m) && resolve(s, "COM_Open", stbl.COM_Open, stblName, m) &&
        resolve(s, "SetTimeOut", stbl.SetTimeOut, stblName, m) && resolve(s, "STBL_Init_BL", stbl.STBL_Init_BL, stblName, m) &&
        resolve(s, "STBL_GET", stbl.STBL_GET, stblName, m) &&
        resolve(s, "STBL_READOUT_PERM_UNPROTECT", stbl.STBL_READOUT_PERM_UNPROTECT, stblName, m) &&
        resolve(s, "STBL_ERASE", stbl.STBL_ERASE, stblName, m) && resolve(s, "STBL_DNLOAD", stbl.STBL_DNLOAD, stblName, m) &&
        resolve(s, "STBL_GO", stbl.STBL_GO, stblName, m) && resolve(s, "COM_Close", stbl.COM_Close, stblName, m) &&
        resolve(s, "STBL_READOUT_PROTECT", stbl.STBL_READOUT_PROTECT, stblName, m) &&
        resolve(s, "STBL_WRITE_PERM_UNPROTECT", stbl.STBL_WRITE_PERM_UNPROTECT, stblName, m) &&
        resolve(s, "SetCOMDevice", stbl.SetCOMDevice, stblName, m) && resolve(s, "STBL_READ", stbl.STBL_READ, stblName, m) &&
        resolve(s, "STBL_SetTransport", stbl.STBL_SetTransport, stblName, m) &&
        resolve(s, "STBL_SetSerialPort", stbl.STBL_SetSerialPort, stblName, m) &&
        resolve(f, "FILES_ImageFromFile", files.FILES_ImageFromFile, filesName, m) &&
        resolve(f, "FILES_GetImageNbElement", files.FILES_GetImageNbElement, filesName, m) &&
        resolve(f, "FILES_GetImageElement", files.FILES_GetImageElement, filesName, m) &&
        resolve(f, "FILES_CreateImage", files.FILES_CreateImage, filesName, m) &&
        resolve(f, "FILES_CreateImageFromMapping", files.FILES_CreateImageFromMapping, filesName, m) &&
        resolve(f, "FILES_FilterImageForOperation", files.FILES_FilterImageForOperation, filesName, m) &&
        resolve(f, "FILES_SetImageName", files.FILES_SetImageName, filesName, m) &&
        resolve(f, "FILES_SetImageElement", files.FILES_SetImageElement, filesName, m) &&
        resolve(f, "FILES_DestroyImage", files.FILES_DestroyImage, filesName, m);
    if (!ok) {
        unload();
        return m;
    }
    // Set only here, after both libraries loaded and every pointer resolved.
    loaded_ = true;
    return std::nullopt;
}

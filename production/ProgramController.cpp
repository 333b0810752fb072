// ProgramController and the two line sequences.
#include "production/ProgramController.h"

#include "platform/Clock.h"
#include "platform/Profile.h"
#include "platform/Prompts.h"
#include "platform/serial/SerialPort.h"

#include <QCoreApplication>
#include <vector>

namespace {

// Pause after every modem line change, and once more between STBL_Init_BL and STBL_GET.
constexpr int LineWaitMs = 100;

// Changes both lines in one call and waits only when the port accepted them. False means the port
// has no modem lines, and no time is spent waiting.
bool setLines(SerialPort& port, bool dtr, bool rts, Clock& clock)
{
    if (!port.setModemLines(dtr, rts))
        return false;
    clock.sleepMs(LineWaitMs, true);
    return true;
}

// Applies the (DTR, RTS) pairs in the order given. The first refused change ends the sequence, and
// steps already applied stay applied. So a port without modem lines costs one debug line and no
// waiting.
void runSequence(SerialPort& port, Clock& clock, const std::function<void(const QString&)>& debug,
                 std::initializer_list<std::pair<bool, bool>> steps)
{
    for (const auto& [dtr, rts] : steps)
        if (!setLines(port, dtr, rts, clock)) {
            // The debug callback may be empty, so it is tested before each call.
            if (debug)
                debug(QStringLiteral("Serial port without modem lines: DTR/RTS sequence skipped"));
            return;
        }
}

}  // namespace

QString ControllerPort::openName() const
{
    if (!device.isEmpty())
        return device;
    return QString::fromStdString(serialDeviceForPort(number));
}

QString ControllerPort::displayName() const
{
    const QString path = openName();
    // With number 3 and device "/dev/ttyUSB0" this gives "COM3 (/dev/ttyUSB0)". If openName() is
    // empty or is itself "COM3", it gives just "COM3".
    return path.isEmpty() || path == name() ? name() : QStringLiteral("%1 (%2)").arg(name(), path);
}

ControllerPort ControllerPort::fromSettings(const QString& iniPath)
{
    const Profile ini(iniPath);
    const QString section = QStringLiteral("Fertigung");
    ControllerPort p;
    // The value is masked through an unsigned cast. For example 257 becomes 1, and -1 (0xFFFFFFFF)
    // becomes 255.
    p.number = static_cast<int>(static_cast<unsigned>(ini.readInt(section, QStringLiteral("ComPortNr"), 1)) & 0xFFu);
    // The device path is cut to 1023 characters, the same limit as the HEX paths.
    p.device = ini.readString(section, QStringLiteral("ComPortDevice")).left(1023);
    return p;
}

ControllerSettings ControllerSettings::fromSettings(const QString& iniPath, const ControllerHexFiles& fallback)
{
    const Profile ini(iniPath);
    const QString section = QStringLiteral("Fertigung");
    ControllerSettings s;
    // The port is read through its own fromSettings, which opens the settings file a second time.
    s.port = ControllerPort::fromSettings(iniPath);
    // A key that is missing or empty yields the fallback path, and otherwise the value cut to 1023
    // characters.
    const auto path = [&](const char* key, const QString& otherwise) {
        const QString v = ini.readString(section, QLatin1String(key)).left(1023);
        return v.isEmpty() ? otherwise : v;
    };
    s.hex.blHexFn = path("BlHexFn", fallback.blHexFn);
    s.hex.tstHexFn = path("TstHexFn", fallback.tstHexFn);
    s.hex.appHexFn = path("AppHexFn", fallback.appHexFn);
    return s;
}

QString ControllerMessageCaption()
{
    const QString name = QCoreApplication::applicationName();
    // When no application name is set, a fixed caption is used instead.
    return name.isEmpty() ? QStringLiteral("pressdiag") : name;
}

void ControllerLineSequenceProgram(SerialPort& port, Clock& clock, const std::function<void(const QString&)>& debug)
{
    // The (DTR, RTS) steps are (1,1), (0,1), (0,0). Each is followed by LineWaitMs, so the
    // sequence takes 300 ms when all three are accepted.
    runSequence(port, clock, debug, {{true, true}, {false, true}, {false, false}});
}

void ControllerLineSequenceRestart(SerialPort& port, Clock& clock, const std::function<void(const QString&)>& debug)
{
    // The steps are (1,0), then (0,0): two waits, 200 ms in all.
    runSequence(port, clock, debug, {{true, false}, {false, false}});
}

namespace {

// The image's elements with their data, read through the image library.
struct ImageBlock {
    // The start address of the element within the 32-bit address space.
    std::uint32_t address = 0;
    std::vector<std::uint8_t> data;
};

// FILES_OK and the elements, or the library's code. An element that cannot be read is skipped.
unsigned readImage(const FilesApi& f, const QString& hexPath, std::vector<ImageBlock>& blocks)
{
    FILES_Handle image = nullptr;
    const QByteArray path = hexPath.toLocal8Bit();
    // On failure the library's code is passed up unchanged. No handle exists then, and blocks is
    // left untouched.
    if (const unsigned r = f.FILES_ImageFromFile(path.constData(), &image, FILES_FORMAT_HEX); r != FILES_OK)
        return r;
    unsigned count = 0;
    // If the count cannot be read, it is treated as zero elements. The handle is still destroyed
    // and FILES_OK is returned with no blocks.
    if (f.FILES_GetImageNbElement(image, &count) != FILES_OK)
        count = 0;
    for (unsigned index = 0; index < count; ++index) {
        FILES_ImageElement e{};
        // First pass: with Data null the call fills in only Address and Length. Elements that are
        // empty or cannot be read are dropped here.
        if (f.FILES_GetImageElement(image, index, &e) != FILES_OK || e.Length == 0)
            continue;
        ImageBlock b{e.Address, std::vector<std::uint8_t>(e.Length)};
        // Second pass: Length still holds the size from the first pass, and the buffer is exactly
        // that size, so the library copies the whole element into b.data.
        e.Data = b.data.data();
        if (f.FILES_GetImageElement(image, index, &e) != FILES_OK)
            continue;
        blocks.push_back(std::move(b));
    }
    // The handle is released on every path that created one; blocks holds copies of the data, not
    // pointers into the image.
    f.FILES_DestroyImage(image);
    // FILES_OK can come with an empty blocks vector. The caller then erases or unprotects, but
    // downloads nothing.
    return FILES_OK;
}

}  // namespace

bool ProgramController(ProgramContext& ctx, const ProgramRequest& request)
{
    // Every failure after this point goes through fail: one message box, then false.
    const auto fail = [&ctx](const QString& text) {
        ctx.prompts.message(ctx.caption.isEmpty() ? ControllerMessageCaption() : ctx.caption, text, PromptIcon::None);
        return false;
    };
    // Called after every block so the caller's event loop keeps running during a long download.
    const auto events = [&ctx] {
        if (ctx.processEvents)
            ctx.processEvents();
    };

    // Programming is never attempted with an entry point missing.
    if (const std::optional<QString> message = ctx.libraries.load())
        return fail(*message);
    // These references are used only after load() has reported no missing entry point.
    const StblApi& s = ctx.libraries.stbl;
    const FilesApi& f = ctx.libraries.files;

    // The image is read before anything happens to the board: an erase or unprotect without a
    // usable image would leave it blank (or without the bootloader it held).
    std::vector<ImageBlock> blocks;
    // Every readImage error, a format error included, is shown as this same message.
    if (readImage(f, request.hexPath, blocks) != FILES_OK)
        return fail(QStringLiteral("HEX-File %1 nicht gefunden").arg(request.hexPath));

    const QString device = ctx.portSettings.openName();
    // An empty device name is never opened; the message then names the port by its display name.
    if (device.isEmpty() || !ctx.port.open(device.toStdString()))
        return fail(QStringLiteral("Fehler beim Öffnen von %1").arg(ctx.portSettings.displayName()));
    // The program's own handle switches the lines and leaves the time-outs on the port. It is then
    // closed, so the bootloader library can open the same device.
    ControllerLineSequenceProgram(ctx.port, ctx.clock, ctx.debugLine);
    ctx.port.setTimeouts({SerialReadIntervalMs, SerialMsPerByte, SerialTotalConstantMs});
    ctx.port.close();

    // The configured port, so that the library talks over the port whose lines were switched.
    s.STBL_SetSerialPort(ctx.libraryPort);
    // 8 data bits, even parity and one stop bit at ControllerBaud.
    std::uint8_t status = s.SetCOMSettings(ctx.portSettings.number, ControllerBaud, 8, STBL_PARITY_EVEN, 1.0f);
    if (status == STBL_OK) {
        const QByteArray path = ctx.portSettings.device.toLocal8Bit();
        // An empty device passes nullptr, so the library goes by the port number alone. The
        // QByteArray path keeps the bytes alive for the duration of the call.
        status = s.SetCOMDevice(ctx.portSettings.device.isEmpty() ? nullptr : path.constData());
    }
    if (status != STBL_OK)
        return fail(QString::asprintf("Error SetCOMSettings(): %02X", status));
    status = s.COM_Open();
    // The connect time-out is set whatever COM_Open returned. A port that is already open counts
    // as success.
    s.SetTimeOut(ControllerTimeoutConnectMs);
    if (status != STBL_OK && status != STBL_ALREADY_OPEN)
        return fail(QString::asprintf("Error COM_Open(): %02X", status));
    // From here on the library's port is open, so each failure closes it before showing its
    // message.
    const auto closeAndFail = [&](const QString& text) {
        s.COM_Close();
        return fail(text);
    };

    status = s.STBL_Init_BL();
    if (status == STBL_ERR_UNKNOWN)
        return closeAndFail(QStringLiteral("Unbekannter Controller"));
    if (status != STBL_OK)
        return closeAndFail(QStringLiteral("Keine Antwort vom Controller"));
    ctx.clock.sleepMs(LineWaitMs, true);
    std::uint8_t version = 0;
    STBL_Commands commands{};
    if (s.STBL_GET(&version, &commands) != STBL_OK)
        return closeAndFail(QStringLiteral("Fehler beim Lesen der Bootloaderversion"));
    if (ctx.debugLine)
        ctx.debugLine(QString::asprintf("Bootloader version %d.%d", version >> 4, version & 0x0F));
    // After the connect, each block uses the shorter time-out: 100 ms instead of 1000 ms.
    s.SetTimeOut(ControllerTimeoutBlockMs);

    // With unprotect set, the erase is not called at all.
    if (request.unprotect) {
        if (s.STBL_READOUT_PERM_UNPROTECT() != STBL_OK)
            return closeAndFail(QStringLiteral("Fehler: STBL_READOUT_PERM_UNPROTECT"));
    } else if (s.STBL_ERASE(255, nullptr) != STBL_OK) {
        return closeAndFail(QStringLiteral("Fehler beim Löschen des Controllers"));
    }

    // startAddress is overwritten on each element, so it ends as the address of the last element.
    // It stays empty when blocks is empty.
    std::optional<std::uint32_t> startAddress;
    std::vector<std::uint8_t> back(ControllerBlockSize);
    for (const ImageBlock& e : blocks) {
        startAddress = e.address;
        // last is inclusive and computed in 64 bits. The size is never zero here, because
        // readImage drops empty elements.
        const std::uint64_t last = std::uint64_t{e.address} + e.data.size() - 1;
        if (ctx.progressRange)
            ctx.progressRange(e.address, static_cast<std::uint32_t>(last));
        if (ctx.progress)
            ctx.progress(e.address);
        // Example: an element at 0x08000000 with 40 bytes has last = 0x08000027. The targets are
        // 0x08000000, 0x08000010 and 0x08000020, and n is 16, 16 and 8.
        for (std::uint64_t target = e.address; target <= last; target += ControllerBlockSize) {
            const auto offset = static_cast<std::size_t>(target - e.address);
            // The last block holds what is left; the library fills its word up with erased bytes,
            // so nothing past the element is read.
            const auto n = static_cast<std::uint32_t>(std::min<std::uint64_t>(ControllerBlockSize, last + 1 - target));
            status = s.STBL_DNLOAD(static_cast<std::uint32_t>(target), e.data.data() + offset, n, 1);
            if (status != STBL_OK)
                return closeAndFail(QString::asprintf("Fehler beim Download: %02X", status));
            if (request.verify) {
                status = s.STBL_READ(static_cast<std::uint32_t>(target), back.data(), n);
                if (status != STBL_OK)
                    return closeAndFail(QString::asprintf("Fehler beim Lesen: %02X", status));
                // Only the n bytes just written are compared. The first differing byte ends
                // programming with its absolute address.
                for (std::uint32_t k = 0; k < n; ++k)
                    if (back[k] != e.data[offset + k])
                        return closeAndFail(QString::asprintf("Fehler beim Vergleich an Adresse %08X",
                                                              static_cast<unsigned>(target + k)));
            }
            // Progress reports the start address of the block just written (and verified, if
            // asked).
            if (ctx.progress)
                ctx.progress(static_cast<std::uint32_t>(target));
            events();
        }
        // One report line per element: its address in hex and its size in decimal, for example
        // "08000000 40".
        if (ctx.report)
            ctx.report(QString::asprintf("%08X %u", static_cast<unsigned>(e.address), static_cast<unsigned>(e.data.size())));
    }

    // Without any element read there is nothing to start.
    if (request.start && startAddress) {
        // The GO status is not examined, so the report line and the true result follow whatever it
        // returns.
        s.STBL_GO(*startAddress);
        if (ctx.report)
            ctx.report(QString::asprintf("start %08X", static_cast<unsigned>(*startAddress)));
    }
    // The library's port is closed on the success path as well.
    s.COM_Close();
    return true;
}

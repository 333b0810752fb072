// The C entry points of the bootloader library over one process-wide session.
#include "production/stbl/STBLLIB.h"
#include "platform/serial/PosixSerialPort.h"
#include "production/stbl/StblSession.h"

#include <cmath>
#include <cstring>
#include <optional>
#include <string>

namespace {

struct Library {
    int port = 1;
    std::string device;  // empty: from the port number
    SerialSettings settings;
    std::optional<STBL_Transport> transport;
    std::optional<stbl::TransportLine> callbackLine;
    PosixSerialPort platformPort;
    SerialPort* externalPort = nullptr;
    std::optional<stbl::PortLine> portLine;
    stbl::Session session;
    bool open = false;
};

Library& lib()
{
    static Library l;
    return l;
}

// Every POSIX open raises DTR and RTS, even right after they were cleared. On the test adapter DTR
// holds the board's reset and RTS selects its ROM bootloader: DTR is released first, with RTS still
// set, so the board starts into the bootloader; RTS follows once it has. Both stay low for the
// session. A port whose open leaves them alone (Windows with its DCB line control disabled) or
// that has none (a pseudo-terminal) is not touched.
void releaseModemLines(SerialPort& port)
{
    const std::optional<ModemLines> lines = port.modemLines();
    if (!lines || (!lines->dtr && !lines->rts))
        return;
    port.setDtr(false);
    // The reset circuit settles and the ROM reads its boot pin meanwhile; nothing is sent yet.
    const std::uint64_t until = port.tickMs() + STBL_LINE_SETTLE_MS;
    std::uint8_t ignored = 0;
    for (std::uint64_t now = port.tickMs(); now < until; now = port.tickMs())
        if (port.readByte(ignored, static_cast<unsigned>(until - now)) < 0)
            break;
    port.setRts(false);
}

}  // namespace

extern "C" {

unsigned char SetCOMSettings(int port, int baud, int dataBits, int parity, float stopBits)
{
    Library& l = lib();
    const bool oneStop = std::fabs(stopBits - 1.0f) < 0.01f, twoStop = std::fabs(stopBits - 2.0f) < 0.01f;
    if (port < 1 || port > 255 || dataBits < 5 || dataBits > 8 || parity < STBL_PARITY_EVEN || parity > STBL_PARITY_NONE ||
        !(oneStop || twoStop))
        return STBL_ERR_SETTINGS;
    static constexpr SerialParity parities[] = {SerialParity::Even, SerialParity::Odd, SerialParity::None};
    const SerialSettings s{baud, dataBits, parities[parity], twoStop ? 2 : 1};
    static constexpr int rates[] = {1200, 2400, 4800, 9600, 19200, 38400, 57600, 115200, 230400};
    bool known = false;
    for (int r : rates)
        known = known || r == baud;
    if (!known)
        return STBL_ERR_SETTINGS;
    l.port = port;
    l.settings = s;
    return STBL_OK;
}

unsigned char SetCOMDevice(const char* path)
{
    if (path && std::strlen(path) > STBL_MAX_DEVICE_PATH)
        return STBL_ERR_ARGUMENT;
    lib().device = path ? path : "";
    return STBL_OK;
}

unsigned char COM_Open(void)
{
    Library& l = lib();
    if (l.open)
        return STBL_ALREADY_OPEN;
    if (l.transport) {
        l.callbackLine.emplace(*l.transport);
        l.callbackLine->discardInput();
        l.session.attach(&*l.callbackLine);
    } else {
        SerialPort& port = l.externalPort ? *l.externalPort : l.platformPort;
        const std::string name = l.device.empty() ? serialDeviceForPort(l.port) : l.device;
        if (!port.open(name))
            return STBL_ERR_OPEN;
        if (!port.applySettings(l.settings)) {
            port.close();
            return STBL_ERR_SETTINGS;
        }
        releaseModemLines(port);
        port.discardInput();
        l.portLine.emplace(port);
        l.session.attach(&*l.portLine);
    }
    l.open = true;
    return STBL_OK;
}

unsigned char COM_Close(void)
{
    Library& l = lib();
    l.session.attach(nullptr);
    if (l.portLine) {
        (l.externalPort ? *l.externalPort : l.platformPort).close();
        l.portLine.reset();
    }
    l.callbackLine.reset();
    l.open = false;
    return STBL_OK;
}

void SetTimeOut(unsigned int milliseconds) { lib().session.setTimeout(milliseconds); }

unsigned char STBL_Init_BL(void) { return lib().session.init(); }

unsigned char STBL_GET(unsigned char* version, STBL_Commands* commands) { return lib().session.get(version, commands); }

unsigned char STBL_ERASE(unsigned short nbSectors, const unsigned char* sectors)
{
    return lib().session.erase(nbSectors, sectors);
}

unsigned char STBL_DNLOAD(unsigned int address, const unsigned char* data, unsigned int length, unsigned char pad)
{
    return lib().session.write(address, data, length, pad != 0);
}

unsigned char STBL_READ(unsigned int address, unsigned char* data, unsigned int length)
{
    return lib().session.read(address, data, length);
}

unsigned char STBL_GO(unsigned int address) { return lib().session.go(address); }

unsigned char STBL_READOUT_PROTECT(void) { return lib().session.protectionCommand(STBL_CMD_READOUT_PROTECT); }

unsigned char STBL_READOUT_PERM_UNPROTECT(void) { return lib().session.protectionCommand(STBL_CMD_READOUT_UNPROTECT); }

unsigned char STBL_WRITE_PERM_UNPROTECT(void) { return lib().session.protectionCommand(STBL_CMD_WRITE_UNPROTECT); }

unsigned char STBL_SetTransport(const STBL_Transport* transport)
{
    if (transport && (!transport->write || !transport->read_byte || !transport->tick_ms))
        return STBL_ERR_ARGUMENT;
    COM_Close();
    Library& l = lib();
    if (transport)
        l.transport = *transport;
    else
        l.transport.reset();
    return STBL_OK;
}

unsigned char STBL_SetSerialPort(void* port)
{
    Library& l = lib();
    auto* p = static_cast<SerialPort*>(port);
    // A port of the old choice must not stay open behind the new one.
    if (p != l.externalPort && l.portLine)
        COM_Close();
    l.externalPort = p;
    return STBL_OK;
}

}  // extern "C"

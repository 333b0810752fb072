// Sample images for the simulated bench.
#include "sim/SimSampleImages.h"

#include "platform/CheckedFileWriter.h"
#include "sim/SimController.h"

#include <cstdio>
#include <cstring>
#include <string>

namespace {

// Each record is ':', byte count, 16-bit address, type, the data as hex, then a checksum. The
// checksum is the two's complement of the sum of those bytes, so all bytes including it sum to 0
// mod 256. For example, the end record (count 0, address 0, type 1) sums to 1 and gets checksum
// FF: ":00000001FF\r\n".
void record(std::string& out, std::uint8_t type, std::uint16_t address, std::span<const std::uint8_t> data)
{
    char buf[16];
    std::uint8_t sum = static_cast<std::uint8_t>(data.size() + (address >> 8) + (address & 0xFF) + type);
    std::snprintf(buf, sizeof buf, ":%02X%04X%02X", static_cast<unsigned>(data.size()), address, type);
    out += buf;
    for (std::uint8_t b : data) {
        std::snprintf(buf, sizeof buf, "%02X", b);
        out += buf;
        sum = static_cast<std::uint8_t>(sum + b);
    }
    std::snprintf(buf, sizeof buf, "%02X\r\n", static_cast<std::uint8_t>(-sum));
    out += buf;
}

// Bytes that look like Thumb code and differ from place to place (a simple LCG).
void fillCodeLike(std::vector<std::uint8_t>& v, std::size_t from, std::uint32_t seed)
{
    std::uint32_t x = seed;
    for (std::size_t i = from; i < v.size(); ++i) {
        // Only the top byte of each state is kept, since the low bits of such a generator repeat
        // with short periods.
        x = x * 1664525u + 1013904223u;
        v[i] = static_cast<std::uint8_t>(x >> 24);
    }
}

// label, then the version the tool reports once it runs the image (after the marker it looks for).
SimImageBlock firmware(std::uint32_t size, const char* label, const char* version, std::uint32_t seed)
{
    // The firmware sits at 0x3000. The label text with its terminating zero is placed at offset
    // 0x100, where the tool reads the version after " FWV=".
    SimImageBlock b{0x3000, std::vector<std::uint8_t>(size)};
    fillCodeLike(b.data, 0, seed);
    const std::string text = std::string(label) + " FWV=" + version;
    std::memcpy(b.data.data() + 0x100, text.c_str(), text.size() + 1);
    return b;
}

}  // namespace

std::string SimIntelHex(std::span<const SimImageBlock> blocks, bool linear)
{
    std::string out;
    // Starting at -1 makes the first data record always preceded by an extended address record.
    std::int64_t upper = -1;
    for (const SimImageBlock& b : blocks)
        for (std::size_t at = 0; at < b.data.size();) {
            const std::uint32_t address = b.address + static_cast<std::uint32_t>(at);
            // Linear mode uses the upper 16 address bits. Segment mode uses address >> 4 with the
            // low 12 bits masked off, a segment that is a multiple of 0x1000. For example, 0x13000
            // gives segment 0x1000 and offset 0x3000.
            const std::uint32_t high = linear ? address >> 16 : (address >> 4) & 0xF000;
            if (high != upper) {
                const std::uint8_t v[2] = {static_cast<std::uint8_t>(high >> 8), static_cast<std::uint8_t>(high)};
                record(out, linear ? 0x04 : 0x02, 0, v);
                upper = high;
            }
            const std::uint32_t offset = linear ? (address & 0xFFFF) : address - (high << 4);
            // A record never crosses a 64 KB boundary.
            const std::size_t n = std::min<std::size_t>({16, b.data.size() - at, 0x10000u - offset});
            record(out, 0x00, static_cast<std::uint16_t>(offset), std::span(b.data).subspan(at, n));
            at += n;
        }
    // The type 01 record ends the file after every block.
    record(out, 0x01, 0, {});
    return out;
}

SimImageBlock SimControllerImage(std::uint32_t size, bool usbBootloaderTag)
{
    SimImageBlock b{SimController::FlashBase, std::vector<std::uint8_t>(size, 0xFF)};
    // The seed is the image size, so images of different sizes get different bytes. The whole
    // vector is overwritten, including the 0xFF fill.
    fillCodeLike(b.data, 0, size);
    // Initial stack pointer at the top of 20 KB of RAM, reset handler just after the vectors.
    const std::uint32_t words[2] = {0x20005000u, SimController::FlashBase + 0x131u};
    // Both words are written little-endian, and only when the image holds all 8 bytes.
    for (int w = 0; w < 2 && size >= 8; ++w)
        for (int k = 0; k < 4; ++k)
            b.data[static_cast<std::size_t>(w * 4 + k)] = static_cast<std::uint8_t>(words[w] >> (8 * k));
    // The tag is copied without its zero byte, and only when it fits after offset 0x100.
    if (usbBootloaderTag && size >= 0x100 + std::strlen(SimController::UsbBootloaderTag))
        std::memcpy(b.data.data() + 0x100, SimController::UsbBootloaderTag, std::strlen(SimController::UsbBootloaderTag));
    return b;
}

std::string SimUsbBootloaderHex()
{
    const SimImageBlock b = SimControllerImage(12 * 1024, true);
    // Linear records are needed here: the flash base lies beyond the 20-bit reach of segment
    // records.
    return SimIntelHex(std::span(&b, 1));
}

std::string SimTestFirmwareHex()
{
    const SimImageBlock b = firmware(16 * 1024, "PRESSDIAG SIM TEST FIRMWARE", SimTestFirmwareVersion, 7);
    // 16 KB from 0x3000 ends at 0x7000, inside the first 64 KB, so segment records with segment 0
    // cover it.
    return SimIntelHex(std::span(&b, 1), false);
}

std::string SimSeriesFirmwareHex()
{
    const SimImageBlock b = firmware(40 * 1024, "PRESSDIAG SIM SERIES FIRMWARE", SimSeriesFirmwareVersion, 11);
    // 40 KB from 0x3000 ends at 0xD000, still inside the first 64 KB.
    return SimIntelHex(std::span(&b, 1), false);
}

bool SimWriteSampleImages(const std::string& dir, std::string* failed)
{
    // The files are written in this order, and writing stops at the first failure. Files written
    // before it remain.
    const std::pair<const char*, std::string> files[] = {{SimUsbBootloaderFile, SimUsbBootloaderHex()},
                                                         {SimTestFirmwareFile, SimTestFirmwareHex()},
                                                         {SimSeriesFirmwareFile, SimSeriesFirmwareHex()}};
    for (const auto& [name, text] : files) {
        const std::string path = dir + "/" + name;
        // The path is converted to a QString from the local 8-bit encoding.
        if (!writeFileChecked(QString::fromLocal8Bit(path.c_str()), std::string_view(text))) {
            if (failed)
                *failed = path;
            return false;
        }
    }
    return true;
}

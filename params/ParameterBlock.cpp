// Little-endian codec of the parameter block; offsets are the named constants of the header.
#include "params/ParameterBlock.h"

#include "link/Usbhidinterface.h"
#include "platform/Bytes.h"
#include "platform/Cp1252.h"

#include <algorithm>
#include <cstring>

namespace {
using Bytes = std::span<const std::uint8_t, ParameterBlockSize>;

// Both readers are little-endian and take a span fixed at 200 bytes, so every ParamOffset,
// including those past 160, is a valid index whatever layout the block came from.
std::uint32_t u32(Bytes b, std::size_t o) { return bytes::le32(b, o); }
std::uint16_t u16(Bytes b, std::size_t o) { return bytes::le16(b, o); }
template <std::size_t N>
void copyOut(Bytes b, std::size_t o, std::array<std::uint8_t, N>& dst)
{
    // N comes from the destination array, so Text copies 32 bytes from offset 4 to 35 and ends
    // exactly where MaschNr begins at 36.
    std::copy_n(b.begin() + static_cast<std::ptrdiff_t>(o), N, dst.begin());
}

void put32(ParameterBlockBytes& b, std::size_t o, std::uint32_t v) { bytes::putLe32(b, o, v); }
void put16(ParameterBlockBytes& b, std::size_t o, std::uint16_t v) { bytes::putLe16(b, o, v); }
template <std::size_t N>
void copyIn(ParameterBlockBytes& b, std::size_t o, const std::array<std::uint8_t, N>& src)
{
    // Copies the whole source array, so the field width is set by the member type and not by the
    // offset table.
    std::copy(src.begin(), src.end(), b.begin() + static_cast<std::ptrdiff_t>(o));
}
}  // namespace

// The fields tile bytes 0 to 199 without gaps: 3 texts end at 100, 6 words at 128, then
// Reserved128, 2 words to 140, 12 single bytes to 152, 4 halfwords to 160, the diameter byte, and
// 39 reserved bytes to 200. So decode followed by encode reproduces all 200 bytes.
ParameterBlock ParameterBlock::decode(std::span<const std::uint8_t, ParameterBlockSize> b)
{
    namespace O = ParamOffset;
    ParameterBlock p;
    p.LayoutVersion = u32(b, O::LayoutVersion);
    copyOut(b, O::Text, p.Text);
    copyOut(b, O::MaschNr, p.MaschNr);
    copyOut(b, O::Typ, p.Typ);
    p.Kennung = u32(b, O::Kennung);
    p.Ruecklaufzeit = u32(b, O::Ruecklaufzeit);
    p.MaxPresszeit = u32(b, O::MaxPresszeit);
    p.TestUBattMin = u32(b, O::TestUBattMin);
    p.TestUBattWarnung = u32(b, O::TestUBattWarnung);
    p.ServiceIntervall = u32(b, O::ServiceIntervall);
    // Reinterprets the same 32 bits as signed, so 0xFFFFFFFF reads as -1.
    p.StartGarantie = static_cast<std::int32_t>(u32(b, O::StartGarantie));
    copyOut(b, O::Reserved128, p.Reserved128);
    p.AwNomVal = u32(b, O::AwNomVal);
    p.AwKalVal = u32(b, O::AwKalVal);
    p.AwSprung = b[O::AwSprung];
    p.MinAw = b[O::MinAw];
    p.MinAwGelb = b[O::MinAwGelb];
    p.MinAwGruen = b[O::MinAwGruen];
    p.MaxAwGelb = b[O::MaxAwGelb];
    p.MaxAwGruen = b[O::MaxAwGruen];
    p.TestUBattPWM = b[O::TestUBattPWM];
    p.RucklaufPwmStart = b[O::RucklaufPwmStart];
    p.RucklaufPwmHold = b[O::RucklaufPwmHold];
    // A raw byte of 0xF6 becomes -10 here, and the encoder's cast writes 0xF6 back.
    p.MinTemp = static_cast<std::int8_t>(b[O::MinTemp]);
    p.MaxTemp = static_cast<std::int8_t>(b[O::MaxTemp]);
    p.Flags = b[O::Flags];
    p.AbschaltdruckMin = u16(b, O::AbschaltdruckMin);
    p.AbschaltdruckMax = u16(b, O::AbschaltdruckMax);
    p.CntDs0bar = u16(b, O::CntDs0bar);
    p.CntDs1000bar = u16(b, O::CntDs1000bar);
    p.Kolbendurchmesser = b[O::Kolbendurchmesser];
    copyOut(b, O::Reserved161, p.Reserved161);
    return p;
}

ParameterBlockBytes ParameterBlock::encode() const
{
    namespace O = ParamOffset;
    // Starts zeroed, but every byte is overwritten below, so nothing of the zero fill survives
    // into a full block.
    ParameterBlockBytes b{};
    put32(b, O::LayoutVersion, LayoutVersion);
    copyIn(b, O::Text, Text);
    copyIn(b, O::MaschNr, MaschNr);
    copyIn(b, O::Typ, Typ);
    put32(b, O::Kennung, Kennung);
    put32(b, O::Ruecklaufzeit, Ruecklaufzeit);
    put32(b, O::MaxPresszeit, MaxPresszeit);
    put32(b, O::TestUBattMin, TestUBattMin);
    put32(b, O::TestUBattWarnung, TestUBattWarnung);
    put32(b, O::ServiceIntervall, ServiceIntervall);
    put32(b, O::StartGarantie, static_cast<std::uint32_t>(StartGarantie));
    copyIn(b, O::Reserved128, Reserved128);
    put32(b, O::AwNomVal, AwNomVal);
    put32(b, O::AwKalVal, AwKalVal);
    b[O::AwSprung] = AwSprung;
    b[O::MinAw] = MinAw;
    b[O::MinAwGelb] = MinAwGelb;
    b[O::MinAwGruen] = MinAwGruen;
    b[O::MaxAwGelb] = MaxAwGelb;
    b[O::MaxAwGruen] = MaxAwGruen;
    b[O::TestUBattPWM] = TestUBattPWM;
    b[O::RucklaufPwmStart] = RucklaufPwmStart;
    b[O::RucklaufPwmHold] = RucklaufPwmHold;
    b[O::MinTemp] = static_cast<std::uint8_t>(MinTemp);
    b[O::MaxTemp] = static_cast<std::uint8_t>(MaxTemp);
    b[O::Flags] = Flags;
    put16(b, O::AbschaltdruckMin, AbschaltdruckMin);
    put16(b, O::AbschaltdruckMax, AbschaltdruckMax);
    put16(b, O::CntDs0bar, CntDs0bar);
    put16(b, O::CntDs1000bar, CntDs1000bar);
    b[O::Kolbendurchmesser] = Kolbendurchmesser;
    copyIn(b, O::Reserved161, Reserved161);
    return b;
}

// Reads up to the first zero byte. A field with no zero yields all 32 bytes.
QString parameterText(const ParameterText& field)
{
    const auto end = std::find(field.begin(), field.end(), std::uint8_t{0});
    return fromCp1252(std::string_view(reinterpret_cast<const char*>(field.data()),
                                       static_cast<std::size_t>(end - field.begin())));
}

void setParameterText(ParameterText& field, const QString& text, std::size_t maxChars)
{
    // Clearing first stops the tail of a longer earlier text from staying behind the new one.
    field.fill(0);
    const std::string bytes = toCp1252(text);
    // The limit counts Windows-1252 bytes. With the default of 30, bytes 30 and 31 stay zero, so
    // the field always keeps a terminator.
    const std::size_t n = std::min({bytes.size(), maxChars, field.size()});
    std::memcpy(field.data(), bytes.data(), n);
}

// A length of 0 is what writeParameterPages passes on for any layout other than 2 or 3.
int parameterBlockLength(std::uint32_t layoutVersion)
{
    switch (layoutVersion) {
    case 2: return static_cast<int>(ParameterBlockSizeV2);
    case 3: return static_cast<int>(ParameterBlockSize);
    default: return 0;
    }
}

bool isKnownLayout(std::uint32_t layoutVersion) { return layoutVersion == 2 || layoutVersion == 3; }

std::optional<ParameterBlock> readParameterPages(TUsbHidInterface& link)
{
    // 32 pages; a tool that keeps announcing more makes CmdParamRead fail instead of overrunning.
    std::array<std::uint8_t, 1024> scratch{};
    // Only the first 200 of the 1024 scratch bytes are decoded. Anything further the tool sent is
    // dropped.
    if (!link.CmdParamRead(scratch))
        return std::nullopt;
    ParameterBlock block = ParameterBlock::decode(std::span<const std::uint8_t, ParameterBlockSize>(
        scratch.data(), ParameterBlockSize));
    // The round trip through encode zeroes offsets 160 to 199. These hold Kolbendurchmesser and
    // Reserved161, so a layout-2 block always has diameter 0, and its pressures show as not
    // available.
    if (block.LayoutVersion == 2) {
        // A layout-2 tool may still send further pages; what lies beyond its 160 bytes is not ours.
        std::array<std::uint8_t, ParameterBlockSize> bytes = block.encode();
        std::fill(bytes.begin() + static_cast<std::ptrdiff_t>(ParameterBlockSizeV2), bytes.end(), std::uint8_t{0});
        block = ParameterBlock::decode(bytes);
    }
    return block;
}

bool writeParameterPages(TUsbHidInterface& link, const ParameterBlock& block)
{
    // CmdParamWrite reads whole 32-byte pages; 7 pages cover the 200 bytes.
    std::array<std::uint8_t, 7 * ParamPageSize> pages{};
    const ParameterBlockBytes bytes = block.encode();
    // The encoded 200 bytes go at the front. The rest of the last page stays zero.
    std::copy(bytes.begin(), bytes.end(), pages.begin());
    // The commit is sent only after every page has been accepted.
    if (!link.CmdParamWrite(pages, parameterBlockLength(block.LayoutVersion)))
        return false;
    return link.CmdParamStore();
}

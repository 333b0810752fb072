// The parameter block's byte layout and its page transfer with the tool.
#include "params/ParameterBlock.h"

#include "link/Usbhidinterface.h"
#include "tests/support/ScriptedHidPlatform.h"

#include <gtest/gtest.h>

#include <functional>
#include <vector>

namespace {
// Byte i holds (i·7 + 3) mod 256, e.g. byte 0 is 3 and byte 40 is 283 − 256 = 27. Neighbouring
// bytes differ, so a field read from the wrong offset shows.
ParameterBlockBytes countingBytes()
{
    ParameterBlockBytes b{};
    for (std::size_t i = 0; i < b.size(); ++i)
        b[i] = static_cast<std::uint8_t>(i * 7 + 3);
    return b;
}

// Members are initialised in declaration order, so hid and clock exist before link is constructed
// from them.
struct Link {
    ScriptedHidPlatform hid = ScriptedHidPlatform::withTool();
    FakeClock clock;
    TUsbHidInterface link{hid, clock};
    Link() { EXPECT_TRUE(link.Open(ToolVendorId, ToolProductId, 0)); }

    // The tool's answer to one 0x60 request: page n of bytes, flagged as the last one or not.
    void page(std::span<const std::uint8_t> bytes, std::size_t n, bool more)
    {
        // Byte 0 echoes the 0x60 request, byte 1 is the more-pages flag, and the page data starts
        // at byte 2. The loop stops at the end of bytes, so a page reaching past the block is left
        // zero-padded.
        Payload p{};
        p[0] = 0x60;
        p[1] = more ? 1 : 0;
        for (std::size_t i = 0; i < ParamPageSize && n * ParamPageSize + i < bytes.size(); ++i)
            p[2 + i] = bytes[n * ParamPageSize + i];
        hid.replyPayload(p);
    }
    // Every page except the last is flagged with more to come, so the tool decides the page count.
    void pages(std::span<const std::uint8_t> bytes, std::size_t count)
    {
        for (std::size_t n = 0; n < count; ++n)
            page(bytes, n, n + 1 < count);
    }
};

// Writes the layout number as a little-endian 32-bit value at offset 0. Only the low byte is
// copied, which covers every layout used here.
ParameterBlockBytes withLayout(ParameterBlockBytes b, std::uint32_t layout)
{
    b[0] = static_cast<std::uint8_t>(layout);
    b[1] = b[2] = b[3] = 0;
    return b;
}
}  // namespace

TEST(ParameterBlockCodec, RoundTripsEveryByte)
{
    const ParameterBlockBytes bytes = countingBytes();
    EXPECT_EQ(ParameterBlock::decode(bytes).encode(), bytes);
}

// Little-endian decoding: C4 09 at 104 gives 0x09C4 = 2500. FF FF FF FF at 124 is −1 as signed. FB
// and C8 are the signed bytes −5 and −56. 8A 02 and BC 02 give 650 and 700, and 9A 01 gives 410.
TEST(ParameterBlockCodec, FieldsAreLittleEndianAtTheirOffsets)
{
    ParameterBlockBytes bytes{};
    const auto set = [&bytes](std::size_t o, std::initializer_list<std::uint8_t> v) {
        std::copy(v.begin(), v.end(), bytes.begin() + static_cast<std::ptrdiff_t>(o));
    };
    set(0, {3, 0, 0, 0});
    set(4, {'A', 'B', 0, 'Z'});  // the text ends at the first zero
    set(100, {0x01, 0x02, 0x00, 0x00});
    set(104, {0xC4, 0x09, 0, 0});
    set(124, {0xFF, 0xFF, 0xFF, 0xFF});
    set(149, {0xFB, 0xC8});
    set(152, {0x8A, 0x02, 0xBC, 0x02});
    set(156, {0x9A, 0x01});
    set(160, {40});
    const ParameterBlock p = ParameterBlock::decode(bytes);
    EXPECT_EQ(p.LayoutVersion, 3u);
    EXPECT_EQ(parameterText(p.Text), QStringLiteral("AB"));
    EXPECT_EQ(p.Kennung, 0x0201u);
    EXPECT_EQ(p.Ruecklaufzeit, 2500u);
    EXPECT_EQ(p.StartGarantie, -1);
    EXPECT_EQ(p.MinTemp, -5);
    EXPECT_EQ(p.MaxTemp, -56);
    EXPECT_EQ(p.AbschaltdruckMin, 650);
    EXPECT_EQ(p.AbschaltdruckMax, 700);
    EXPECT_EQ(p.CntDs0bar, 410);
    EXPECT_EQ(p.Kolbendurchmesser, 40);
}

// The remaining fields at their literal offsets, both ways: decoding the bytes gives the value, and
// encoding a block with only that field set puts exactly those bytes there and nothing elsewhere.
TEST(ParameterBlockCodec, EveryFieldSitsAtItsLiteralOffset)
{
    struct Case {
        const char* field;
        std::size_t offset;
        std::vector<std::uint8_t> bytes;
        std::function<void(ParameterBlock&)> set;
        std::function<bool(const ParameterBlock&)> holds;
    };
    // Offsets 140 to 148 hold nine single-byte fields in a row, so one case checks them all at
    // once. Offset 151 is the single Flags byte and 158 holds a 16-bit count.
    const std::vector<Case> cases = {
        {"MaschNr", 36, {'S', 'N', '1', 0}, [](ParameterBlock& b) { b.MaschNr = {'S', 'N', '1'}; },
         [](const ParameterBlock& b) { return parameterText(b.MaschNr) == QStringLiteral("SN1"); }},
        {"Typ", 68, {'T', '7', 0}, [](ParameterBlock& b) { b.Typ = {'T', '7'}; },
         [](const ParameterBlock& b) { return parameterText(b.Typ) == QStringLiteral("T7"); }},
        {"MaxPresszeit", 108, {0x10, 0x27, 0, 0}, [](ParameterBlock& b) { b.MaxPresszeit = 10000; },
         [](const ParameterBlock& b) { return b.MaxPresszeit == 10000u; }},
        {"TestUBattMin", 112, {0x98, 0x3A, 0, 0}, [](ParameterBlock& b) { b.TestUBattMin = 15000; },
         [](const ParameterBlock& b) { return b.TestUBattMin == 15000u; }},
        {"TestUBattWarnung", 116, {0x80, 0x3E, 0, 0}, [](ParameterBlock& b) { b.TestUBattWarnung = 16000; },
         [](const ParameterBlock& b) { return b.TestUBattWarnung == 16000u; }},
        {"ServiceIntervall", 120, {0x50, 0xC3, 0, 0}, [](ParameterBlock& b) { b.ServiceIntervall = 50000; },
         [](const ParameterBlock& b) { return b.ServiceIntervall == 50000u; }},
        {"AwNomVal", 132, {0x01, 0x02, 0x03, 0x04}, [](ParameterBlock& b) { b.AwNomVal = 0x04030201; },
         [](const ParameterBlock& b) { return b.AwNomVal == 0x04030201u; }},
        {"AwKalVal", 136, {0xFF, 0x00, 0x00, 0x80}, [](ParameterBlock& b) { b.AwKalVal = 0x800000FF; },
         [](const ParameterBlock& b) { return b.AwKalVal == 0x800000FFu; }},
        {"AwSprung..RucklaufPwmHold", 140, {1, 2, 3, 4, 5, 6, 7, 8, 9},
         [](ParameterBlock& b) {
             b.AwSprung = 1, b.MinAw = 2, b.MinAwGelb = 3, b.MinAwGruen = 4, b.MaxAwGelb = 5, b.MaxAwGruen = 6;
             b.TestUBattPWM = 7, b.RucklaufPwmStart = 8, b.RucklaufPwmHold = 9;
         },
         [](const ParameterBlock& b) {
             return b.AwSprung == 1 && b.MinAw == 2 && b.MinAwGelb == 3 && b.MinAwGruen == 4 && b.MaxAwGelb == 5 &&
                    b.MaxAwGruen == 6 && b.TestUBattPWM == 7 && b.RucklaufPwmStart == 8 && b.RucklaufPwmHold == 9;
         }},
        {"Flags", 151, {0x81}, [](ParameterBlock& b) { b.Flags = 0x81; },
         [](const ParameterBlock& b) { return b.Flags == 0x81; }},
        {"CntDs1000bar", 158, {0x34, 0x12}, [](ParameterBlock& b) { b.CntDs1000bar = 0x1234; },
         [](const ParameterBlock& b) { return b.CntDs1000bar == 0x1234; }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.field);
        ParameterBlockBytes bytes{};
        std::copy(c.bytes.begin(), c.bytes.end(), bytes.begin() + static_cast<std::ptrdiff_t>(c.offset));
        EXPECT_TRUE(c.holds(ParameterBlock::decode(bytes)));

        ParameterBlock block;
        c.set(block);
        // The expected array is zero outside the case's bytes, so the whole-array comparison also
        // proves that a default block encodes to zeros everywhere else.
        EXPECT_EQ(block.encode(), bytes);
    }
}

// With no zero byte in Typ, all 32 bytes are shown as text.
TEST(ParameterBlockCodec, TextFieldWithoutTerminatorShowsAll32Bytes)
{
    ParameterBlock p;
    p.Typ.fill('x');
    EXPECT_EQ(parameterText(p.Typ), QString(32, QLatin1Char('x')));
}

TEST(ParameterBlockTransfer, LengthByLayout)
{
    struct Case { std::uint32_t layout; int length; bool known; };
    // Layout 2 is 160 bytes and layout 3 is 200. Every other value gives length 0 and counts as
    // unknown, including 0x0300, whose low byte alone would read as 0.
    const Case cases[] = {{2, 160, true}, {3, 200, true}, {0, 0, false}, {5, 0, false}, {0x0300, 0, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.layout);
        EXPECT_EQ(parameterBlockLength(c.layout), c.length);
        EXPECT_EQ(isKnownLayout(c.layout), c.known);
    }
}

TEST(ParameterBlockTransfer, ReadsAsManyPagesAsTheToolSends)
{
    struct Case { const char* name; std::uint32_t layout; std::size_t pages; bool tailZero; };
    const Case cases[] = {
        {"layout 3 in seven pages", 3, 7, false},
        {"layout 2 in five pages", 2, 5, true},
        // A layout-2 tool that sends more than its 160 bytes still leaves the tail clear.
        {"layout 2 in seven pages", 2, 7, true},
        {"layout 5 in seven pages", 5, 7, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Link t;
        const ParameterBlockBytes bytes = withLayout(countingBytes(), c.layout);
        t.pages(bytes, c.pages);
        const std::optional<ParameterBlock> read = readParameterPages(t.link);
        ASSERT_TRUE(read);
        // One 0x60 request per page, each carrying its page index in byte 1, and none after the
        // page whose flag is clear.
        ASSERT_EQ(t.hid.written.size(), c.pages);
        for (std::size_t n = 0; n < c.pages; ++n) {
            EXPECT_EQ(t.hid.written[n][0], 0x60);
            EXPECT_EQ(t.hid.written[n][1], n);
        }
        const ParameterBlockBytes got = read->encode();
        // The first 160 bytes always arrive unchanged. Past them, a layout-2 block is zero, while
        // layouts 3 and 5 keep what the tool sent.
        EXPECT_TRUE(std::equal(got.begin(), got.begin() + 160, bytes.begin()));
        for (std::size_t i = 160; i < 200; ++i)
            ASSERT_EQ(got[i], c.tailZero ? 0 : bytes[i]) << i;
    }
}

TEST(ParameterBlockTransfer, ReadFailsWithoutAPartialBlock)
{
    {
        SCOPED_TRACE("a page exchange fails");
        Link t;
        const ParameterBlockBytes bytes = withLayout(countingBytes(), 3);
        // Pages 0 and 1 succeed and the third request gets a failure reply. No block comes back
        // and no fourth request is written.
        t.page(bytes, 0, true);
        t.page(bytes, 1, true);
        t.hid.reply({0x7F, 0x02});
        EXPECT_FALSE(readParameterPages(t.link));
        EXPECT_EQ(t.hid.written.size(), 3u);
    }
    {
        SCOPED_TRACE("the more-pages flag never clears");
        Link t;
        Payload endless{};
        endless[0] = 0x60;
        endless[1] = 1;
        t.hid.whenEmpty = endless;
        // The read gives up after 32 page requests and returns no block.
        EXPECT_FALSE(readParameterPages(t.link));
        EXPECT_EQ(t.hid.written.size(), 32u);
    }
}

TEST(ParameterBlockTransfer, WritesThePagesOfItsLayoutThenCommits)
{
    struct Case { std::uint32_t layout; std::vector<int> counts; };
    const Case cases[] = {
        {2, {32, 32, 32, 32, 32}},
        {3, {32, 32, 32, 32, 32, 32, 8}},
        {5, {0}},  // unknown layout: one empty page, then still the commit
        {0, {0}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.layout);
        Link t;
        // With echo on, the scripted tool answers each written request with its own echo, so every
        // page and the commit succeed.
        t.hid.echo = true;
        const ParameterBlock block = ParameterBlock::decode(withLayout(countingBytes(), c.layout));
        const ParameterBlockBytes bytes = block.encode();
        EXPECT_TRUE(writeParameterPages(t.link, block));
        // Requests use 0x61, the page index in byte 1, the byte count in byte 2 and the data from
        // byte 3. Layout 3's 200 bytes go as six 32-byte pages plus one of 8, and layout 2's 160
        // bytes as five pages. An unknown layout sends one empty page. A 0x62 commit always
        // follows as the last write.
        ASSERT_EQ(t.hid.written.size(), c.counts.size() + 1);
        for (std::size_t n = 0; n < c.counts.size(); ++n) {
            const Payload& w = t.hid.written[n];
            EXPECT_EQ(w[0], 0x61);
            EXPECT_EQ(w[1], n);
            EXPECT_EQ(w[2], c.counts[n]);
            for (int i = 0; i < c.counts[n]; ++i)
                ASSERT_EQ(w[3 + static_cast<std::size_t>(i)], bytes[n * 32 + static_cast<std::size_t>(i)]) << n << "/" << i;
        }
        EXPECT_EQ(t.hid.written.back()[0], 0x62);
    }
}

TEST(ParameterBlockTransfer, WriteFailures)
{
    const ParameterBlock block = ParameterBlock::decode(withLayout(countingBytes(), 3));
    {
        SCOPED_TRACE("a failed page ends the write before the commit");
        Link t;
        // The first page is acknowledged and the second refused, so only two requests are written
        // and no commit is sent.
        t.hid.reply({0x61});
        t.hid.reply({0x7F, 0x02});
        EXPECT_FALSE(writeParameterPages(t.link, block));
        EXPECT_EQ(t.hid.written.size(), 2u);
    }
    {
        SCOPED_TRACE("a failed commit");
        Link t;
        // All seven layout-3 pages are acknowledged, then the 0x62 commit is refused, and the
        // whole write reports failure.
        for (int n = 0; n < 7; ++n)
            t.hid.reply({0x61});
        t.hid.reply({0x7F, 0x02});
        EXPECT_FALSE(writeParameterPages(t.link, block));
        ASSERT_EQ(t.hid.written.size(), 8u);
        EXPECT_EQ(t.hid.written.back()[0], 0x62);
    }
}

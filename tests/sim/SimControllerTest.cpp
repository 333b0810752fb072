// The simulated controller as the bootloader library sees it: protocol, flash, protection, the
// adapter's line sequences and the fault modes, on virtual time (and once on a pseudo-terminal).
#include "platform/Clock.h"
#include "production/stbl/StblSession.h"
#include "sim/SimController.h"
#include "sim/SimControllerLine.h"

#include <gtest/gtest.h>

#include <cstring>
#include <numeric>

namespace {

// Every flash address in these tests is an offset from this base, so the range checks below sit
// just before it and just past Base + FlashSize.
constexpr std::uint32_t Base = SimController::FlashBase;

// Ties the fake clock, the simulated controller, its serial-line model, the transport and the
// session together. Members are built in declaration order, and the order is needed: wire takes
// controller and clock, line takes wire.transport(), and session is attached to line in the body.
struct Bench {
    FakeClock clock;
    SimController controller;
    SimControllerLine wire;
    stbl::TransportLine line;
    stbl::Session session;
    // Every board event the controller reports, in order; filled by the onEvent handler set in the
    // constructor.
    std::vector<SimBoardEvent> events;

    // Only the wire-timing test passes a rate (57600); every other test uses the default of 0.
    explicit Bench(unsigned baud = 0) : wire(controller, clock, baud), line(wire.transport())
    {
        // The handler captures this, so a Bench must stay where it was built. Powering on right
        // after it raises no event: the first test finds only the event of GO in the list.
        controller.onEvent = [this](SimBoardEvent e) { events.push_back(e); };
        // Starting directly in the ROM bootloader lets the session synchronise without the reset
        // and boot-line sequence.
        controller.powerOnInRomBootloader(0);
        session.attach(&line);
    }
    // Virtual time on the fake clock; the fault tests compare it against the session's timeouts.
    std::uint64_t ms() const { return clock.tickMs(); }
};

// Bytes 1, 2, 3 and onward, wrapping after 255. For 40 bytes none is 0xFF, so written data can't
// be mistaken for erased flash.
std::vector<std::uint8_t> counting(std::size_t n)
{
    std::vector<std::uint8_t> v(n);
    std::iota(v.begin(), v.end(), std::uint8_t{1});
    return v;
}

TEST(SimController, ProgramsReadsBackAndStartsLikeTheRealPart)
{
    Bench b;
    ASSERT_EQ(b.session.init(), STBL_OK);
    EXPECT_EQ(b.session.init(), STBL_OK) << "a second synchronisation is answered with NACK, still fine";
    std::uint8_t version = 0;
    STBL_Commands list{};
    ASSERT_EQ(b.session.get(&version, &list), STBL_OK);
    EXPECT_EQ(version, SimController::BootloaderVersion);
    // With no extended erase offered, erase(255, nullptr) has to go through the plain erase
    // command.
    EXPECT_FALSE(b.session.offersExtendedErase());
    ASSERT_EQ(b.session.erase(255, nullptr), STBL_OK);

    const std::vector<std::uint8_t> data = counting(40);
    // The chunks are 16, 16 and 8 bytes (at = 0, 16, 32; min(16, 40 - at)), which is why three
    // writes are counted next.
    for (std::uint32_t at = 0; at < 40; at += 16)
        ASSERT_EQ(b.session.write(Base + 0x100 + at, data.data() + at, std::min<std::uint32_t>(16, 40 - at), true), STBL_OK);
    EXPECT_EQ(b.controller.writes(), 3);
    // Four bytes more than were written, so the read shows what lies just past the data.
    std::vector<std::uint8_t> back(44);
    ASSERT_EQ(b.session.read(Base + 0x100, back.data(), 44), STBL_OK);
    EXPECT_TRUE(std::equal(data.begin(), data.end(), back.begin()));
    EXPECT_EQ(back[40], 0xFF) << "the padding of the last word is erased flash";

    // The flash holds no USB bootloader tag, so GO reports BlankOrUnknown. The boot-line test
    // shows that the tag at offset 0x40 changes this to UsbBootloader.
    ASSERT_EQ(b.session.go(Base + 0x100), STBL_OK);
    EXPECT_EQ(b.controller.startedAt(), Base + 0x100);
    EXPECT_FALSE(b.controller.inRomBootloader());
    EXPECT_EQ(b.events, std::vector<SimBoardEvent>{SimBoardEvent::BlankOrUnknown});
    EXPECT_EQ(b.session.init(), STBL_ERR_NO_ANSWER) << "after GO the bootloader no longer listens";
}

TEST(SimController, FlashBehavesAsNorFlashAndStaysInsideItsRange)
{
    Bench b;
    ASSERT_EQ(b.session.init(), STBL_OK);
    // Without an erase each byte ends as the AND of both writes: F0&3C=30, 0F&3C=0C, FF&3C=3C,
    // 00&3C=00.
    const std::array<std::uint8_t, 4> first{0xF0, 0x0F, 0xFF, 0x00}, second{0x3C, 0x3C, 0x3C, 0x3C};
    ASSERT_EQ(b.session.write(Base, first.data(), 4, false), STBL_OK);
    ASSERT_EQ(b.session.write(Base, second.data(), 4, false), STBL_OK);
    std::array<std::uint8_t, 4> back{};
    ASSERT_EQ(b.session.read(Base, back.data(), 4), STBL_OK);
    EXPECT_EQ(back, (std::array<std::uint8_t, 4>{0x30, 0x0C, 0x3C, 0x00})) << "without an erase only bits can clear";

    // Three out-of-range accesses: four bytes below the base, a write that crosses the end by two
    // bytes, and a read that starts one byte past the end.
    EXPECT_EQ(b.session.write(Base - 4, first.data(), 4, false), STBL_ERR_NACK);
    EXPECT_EQ(b.session.write(Base + SimController::FlashSize - 2, first.data(), 4, false), STBL_ERR_NACK);
    EXPECT_EQ(b.session.read(Base + SimController::FlashSize, back.data(), 1), STBL_ERR_NACK);
}

TEST(SimController, HostFramingErrorsAreRefused)
{
    // Raw byte sequences go straight into the controller, with no session to frame them.
    struct Case { const char* name; std::vector<std::uint8_t> bytes; };
    // Each case breaks one rule: 0xCF is not the complement of 0x31 (0xCE). 0x44/0xBB is well
    // formed but unknown. The address XOR should be 0x08, not 0x09. The data XOR 03^1^2^3^4 should
    // be 0x07, not 0x00. A count of 1 gives two bytes, which is not a whole word. The read count
    // 0x0F is followed by 0x0F instead of 0xF0. 0xFF is followed by 0x01 instead of 0x00.
    const std::vector<Case> cases = {
        {"wrong complement", {0x31, 0xCF}},
        {"unknown command", {0x44, 0xBB}},
        {"address checksum", {0x31, 0xCE, 0x08, 0x00, 0x00, 0x00, 0x09}},
        {"data checksum", {0x31, 0xCE, 0x08, 0x00, 0x00, 0x00, 0x08, 0x03, 1, 2, 3, 4, 0x00}},
        {"length not whole words", {0x31, 0xCE, 0x08, 0x00, 0x00, 0x00, 0x08, 0x01, 1, 2, 0x02}},
        {"read count complement", {0x11, 0xEE, 0x08, 0x00, 0x00, 0x00, 0x08, 0x0F, 0x0F}},
        {"mass erase without its complement", {0x43, 0xBC, 0xFF, 0x01}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A fresh controller per case keeps one case's state from reaching the next.
        SimController sim;
        sim.powerOnInRomBootloader(0);
        // The sync byte goes first, so the following bytes are parsed as a command.
        sim.receive(std::array<std::uint8_t, 1>{0x7F}, 0);
        sim.receive(c.bytes, 0);
        // A time limit of the largest value collects every queued answer, whatever its virtual
        // time.
        const std::vector<std::uint8_t> answers = sim.takeAnswers(~std::uint64_t{0});
        ASSERT_FALSE(answers.empty());
        // Only the last answer is checked: the sync and any stage accepted before the bad byte may
        // already have been acknowledged.
        EXPECT_EQ(answers.back(), STBL_NACK);
        EXPECT_EQ(sim.writes(), 0);
    }
}

TEST(SimController, ReadoutProtectionLocksTheFlashUntilUnprotectErasesIt)
{
    Bench b;
    ASSERT_EQ(b.session.init(), STBL_OK);
    const std::array<std::uint8_t, 4> word{1, 2, 3, 4};
    ASSERT_EQ(b.session.write(Base, word.data(), 4, false), STBL_OK);
    b.session.setTimeout(100);
    ASSERT_EQ(b.session.protectionCommand(STBL_CMD_READOUT_PROTECT), STBL_OK);
    EXPECT_TRUE(b.controller.readoutProtected());
    std::array<std::uint8_t, 4> back{};
    // While protected, read, write and erase are all refused.
    EXPECT_EQ(b.session.read(Base, back.data(), 4), STBL_ERR_NACK);
    EXPECT_EQ(b.session.write(Base, word.data(), 4, false), STBL_ERR_NACK);
    EXPECT_EQ(b.session.erase(255, nullptr), STBL_ERR_NACK);

    ASSERT_EQ(b.session.protectionCommand(STBL_CMD_READOUT_UNPROTECT), STBL_OK);
    EXPECT_FALSE(b.controller.readoutProtected());
    EXPECT_EQ(b.controller.flash()[0], 0xFF) << "unprotecting takes the content with it";
    // No new init is done here, so a successful write proves the session is still synchronised
    // after unprotect.
    EXPECT_EQ(b.session.write(Base, word.data(), 4, false), STBL_OK) << "and leaves it synchronised again";
}

TEST(SimController, AdapterLineSequencesSelectWhatTheBoardRuns)
{
    SimController sim;
    std::vector<SimBoardEvent> events;
    sim.onEvent = [&](SimBoardEvent e) { events.push_back(e); };
    // Programming sequence: reset with boot line, reset released, boot line released.
    sim.setLines(true, true, 0);
    // The reset is released while the boot line is still held, which selects the ROM bootloader.
    sim.setLines(false, true, 100000);
    // Releasing the boot line afterwards raises no event.
    sim.setLines(false, false, 200000);
    EXPECT_EQ(events, (std::vector<SimBoardEvent>{SimBoardEvent::HeldInReset, SimBoardEvent::RomBootloader}));
    EXPECT_TRUE(sim.inRomBootloader()) << "the boot line is only sampled when the reset is released";

    // Restart sequence on blank flash, then on flash that holds the USB bootloader.
    events.clear();
    // Reset without the boot line on blank flash ends in BlankOrUnknown once released.
    sim.setLines(true, false, 300000);
    sim.setLines(false, false, 400000);
    EXPECT_EQ(events, (std::vector<SimBoardEvent>{SimBoardEvent::HeldInReset, SimBoardEvent::BlankOrUnknown}));

    // A second clock and line are built over the same controller. The setLines calls below pass
    // time 0.
    FakeClock clock;
    SimControllerLine wire(sim, clock);
    stbl::TransportLine line(wire.transport());
    stbl::Session session;
    session.attach(&line);
    sim.setLines(true, true, 0);
    sim.setLines(false, true, 0);
    ASSERT_EQ(session.init(), STBL_OK);
    // A zeroed 256-byte page carries the tag at offset 0x40. After it is written, both GO and a
    // later plain reset start the USB bootloader.
    std::vector<std::uint8_t> page(256, 0x00);
    std::memcpy(page.data() + 0x40, SimController::UsbBootloaderTag, std::strlen(SimController::UsbBootloaderTag));
    ASSERT_EQ(session.write(Base, page.data(), 256, false), STBL_OK);
    events.clear();
    ASSERT_EQ(session.go(Base), STBL_OK);
    sim.setLines(true, false, 0);
    sim.setLines(false, false, 0);
    EXPECT_EQ(events, (std::vector<SimBoardEvent>{SimBoardEvent::UsbBootloader, SimBoardEvent::HeldInReset,
                                                  SimBoardEvent::UsbBootloader}));
}

TEST(SimController, FaultModes)
{
    // Sixteen zero bytes serve as the payload of every write in the fault cases.
    const std::array<std::uint8_t, 16> block{};
    {
        Bench b;
        // With a count of 2, two writes pass and the third write command is refused.
        b.controller.setFault(SimControllerFault::NackCommand, STBL_CMD_WRITE_MEMORY, 2);
        ASSERT_EQ(b.session.init(), STBL_OK);
        EXPECT_EQ(b.session.write(Base, block.data(), 16, true), STBL_OK);
        EXPECT_EQ(b.session.write(Base + 16, block.data(), 16, true), STBL_OK);
        EXPECT_EQ(b.session.write(Base + 32, block.data(), 16, true), STBL_ERR_NACK);
    }
    {
        Bench b;
        // Exactly one default timeout passes in virtual time, so init waited once and did not
        // retry.
        b.controller.setFault(SimControllerFault::Silent);
        EXPECT_EQ(b.session.init(), STBL_ERR_NO_ANSWER);
        EXPECT_EQ(b.ms(), STBL_DEFAULT_TIMEOUT_MS);
    }
    {
        Bench b;
        // The reply to the sync is neither the expected acknowledgement nor a NACK, so init
        // reports an unknown error.
        b.controller.setFault(SimControllerFault::WrongSync);
        EXPECT_EQ(b.session.init(), STBL_ERR_UNKNOWN);
    }
    {
        Bench b;
        // The erase takes at least 20 s of virtual time yet succeeds after setTimeout(100), so
        // erase waits on STBL_ERASE_TIMEOUT_MS. An erase longer than that limit then reports no
        // answer.
        b.controller.setFault(SimControllerFault::SlowErase);
        ASSERT_EQ(b.session.init(), STBL_OK);
        b.session.setTimeout(100);
        EXPECT_EQ(b.session.erase(255, nullptr), STBL_OK);
        EXPECT_GE(b.ms(), 20000u);
        b.controller.slowEraseMs = STBL_ERASE_TIMEOUT_MS + 1000;
        EXPECT_EQ(b.session.erase(255, nullptr), STBL_ERR_NO_ANSWER);
    }
}

TEST(SimController, WireModelChargesEveryByteBothWays)
{
    Bench b(57600);
    ASSERT_EQ(b.session.init(), STBL_OK);
    const std::uint64_t start = b.wire.nowUs();
    const std::array<std::uint8_t, 16> block{};
    ASSERT_EQ(b.session.write(Base, block.data(), 16, false), STBL_OK);
    // 2 + 5 + 18 bytes out, 3 acknowledgements back, 11 bit times of 1/57600 s each.
    const std::uint64_t byteUs = 11u * 1000000u / 57600u;
    EXPECT_EQ(b.wire.nowUs() - start, 28u * byteUs);
}

}  // namespace

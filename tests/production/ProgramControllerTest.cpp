// ProgramController through the loaded libraries against the simulated adapter and controller, on
// virtual time: the program and the library each open the adapter's serial device (the tty model),
// so the board sees the lines as the operating system leaves them. Port names, line sequence,
// erase or unprotect, blocks and progress, start address, and every failure with its message.
#include "platform/Clock.h"
#include "production/ProgramController.h"
#include "sim/SimControllerLine.h"
#include "sim/SimProductionBench.h"
#include "sim/SimSampleImages.h"
#include "tests/support/ScriptedPrompts.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

namespace {

// Each test gets a fresh temporary folder, virtual clock, scripted prompts, simulated bench and
// its own loaded libraries. The four vectors collect what `ProgramController` reports through the
// context callbacks.
class ProgramControllerTest : public ::testing::Test {
public:
    QTemporaryDir dir;
    FakeClock clock;
    ScriptedPrompts prompts;
    SimProductionBench bench{clock, nullptr, true};
    ControllerLibraries libs{QStringList{QStringLiteral(PRESSDIAG_LIBRARY_DIR)}};
    std::vector<QString> debug, report;
    std::vector<std::pair<std::uint32_t, std::uint32_t>> ranges;
    std::vector<std::uint32_t> positions;
    // The callbacks capture `this`, so a context built here must not outlive the fixture. Any
    // bench can be passed, which lets a test build a second context for a pseudo-terminal bench.
    // The default `ControllerPort` is what `ctx.portSettings` starts from before tests overwrite
    // its number or device.
    ProgramContext contextFor(SimProductionBench& b)
    {
        return {clock, prompts, b.programPort(), libs, ControllerPort{}, [this](const QString& l) { debug.push_back(l); },
                [this](std::uint32_t a, std::uint32_t b) { ranges.emplace_back(a, b); },
                [this](std::uint32_t p) { positions.push_back(p); }, {},
                [this](const QString& l) { report.push_back(l); }, {}, &b.libraryPort()};
    }
    // Members initialise in declaration order, so `ctx` must stay below `clock`, `prompts`,
    // `bench`, `libs` and the collectors it refers to.
    ProgramContext ctx = contextFor(bench);

    // `load()` returns no value on success and the error text otherwise, as the last test shows.
    // Asserting here stops every test before it can talk to a board without libraries.
    void SetUp() override { ASSERT_EQ(libs.load(), std::nullopt); }
    // The transport and serial port handed to the library point at objects owned by the test, such
    // as `bench` or a local `wire`. Clearing them leaves the loaded library holding nothing that
    // dies with the fixture. The calls are only made when the entry points were resolved.
    void TearDown() override
    {
        if (libs.loaded()) {
            libs.stbl.STBL_SetTransport(nullptr);
            libs.stbl.STBL_SetSerialPort(nullptr);
        }
    }

    // Writing again with the same name truncates and replaces the file. `EXPECT` rather than
    // `ASSERT` is used because gtest's `ASSERT` macros only work in functions returning void.
    QString hexFile(const std::vector<SimImageBlock>& blocks, const char* name = "image.hex")
    {
        const QString path = dir.filePath(QString::fromLatin1(name));
        QFile f(path);
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(QByteArray::fromStdString(SimIntelHex(blocks)));
        return path;
    }
    // Only the texts are compared; the caption is checked separately where it matters.
    std::vector<QString> messages() const
    {
        std::vector<QString> m;
        for (const auto& s : prompts.messages())
            m.push_back(s.text);
        return m;
    }
    // `address` is absolute and must not be below `FlashBase`. For example, `flash(A, 40)` copies
    // 40 bytes from offset 0x200 of the simulated flash.
    std::vector<std::uint8_t> flash(std::uint32_t address, std::size_t n)
    {
        std::vector<std::uint8_t> out;
        bench.withController([&](SimController& c) {
            const auto f = c.flash().subspan(address - SimController::FlashBase, n);
            out.assign(f.begin(), f.end());
        });
        return out;
    }
};

// The reports print `A` as `08000200`, so with `FlashBase` at 0x08000000 the image sits 0x200
// bytes into flash.
constexpr std::uint32_t A = SimController::FlashBase + 0x200;

// The byte value wraps modulo 256. For example, `counting(3)` is 01 02 03, and `counting(48, 10)`
// runs from 10 to 57.
std::vector<std::uint8_t> counting(std::size_t n, std::uint8_t from = 1)
{
    std::vector<std::uint8_t> v(n);
    for (std::size_t i = 0; i < n; ++i)
        v[i] = static_cast<std::uint8_t>(from + i);
    return v;
}

TEST_F(ProgramControllerTest, FortyBytesGoOutAsThreeBlocksWithTheProgressRunningAcrossThem)
{
    // Zeros at the very start of flash, outside the image, show at the end of the test whether a
    // whole erase happened.
    bench.withController([](SimController& c) { c.loadFlash(A - 0x200, std::vector<std::uint8_t>(8, 0x00)); });
    // The option fields are, in order, the HEX path, start after the download, unprotect and
    // verify. This is what the tests below use them as.
    ASSERT_TRUE(ProgramController(ctx, {hexFile({{A, counting(40)}}), true, false, false}));
    EXPECT_TRUE(messages().empty());
    // The range is inclusive: 40 bytes from `A` end at `A + 39`.
    EXPECT_EQ(ranges, (std::vector<std::pair<std::uint32_t, std::uint32_t>>{{A, A + 39}}));
    // Forty bytes split into 16-byte blocks give 16 + 16 + 8. The positions are `A` once as the
    // bar's starting point, then the start of each of the three blocks.
    EXPECT_EQ(positions, (std::vector<std::uint32_t>{A, A, A + 16, A + 32}));
    EXPECT_EQ(flash(A, 40), counting(40));
    EXPECT_EQ(flash(A + 40, 8), std::vector<std::uint8_t>(8, 0xFF)) << "nothing beyond the element was written";
    EXPECT_EQ(flash(SimController::FlashBase, 1)[0], 0xFF) << "erased as a whole before the download";
    int writes = 0;
    std::vector<std::uint8_t> commands;
    bench.withController([&](SimController& c) {
        writes = c.writes();
        commands = c.commands();
    });
    EXPECT_EQ(writes, 3);
    EXPECT_EQ(std::count(commands.begin(), commands.end(), STBL_CMD_ERASE), 1);
    // The length in the first report line is decimal (40 bytes), while addresses are eight hex
    // digits.
    EXPECT_EQ(report, (std::vector<QString>{QStringLiteral("08000200 40"), QStringLiteral("start 08000200")}));
    EXPECT_GE(clock.tickMs(), 400u) << "the first line sequence with its waits, and 100 ms after the synchronisation";
}

TEST_F(ProgramControllerTest, TheLinesAreLowWhileTheLibraryHoldsThePort)
{
    // Every open raises DTR and RTS, the library's as well as the program's; a board whose reset
    // DTR holds would never answer.
    ASSERT_TRUE(ProgramController(ctx, {hexFile({{A, counting(16)}}), true, false, false}));
    EXPECT_TRUE(messages().empty());
    EXPECT_EQ(flash(A, 16), counting(16));
    const std::vector<ModemLines> expected = {
        {true, true}, {false, true}, {false, false},  // the program's open and line sequence
        {true, true}, {false, true}, {false, false},  // the library's open, reset released into the ROM bootloader
    };
    EXPECT_EQ(bench.tty().lineHistory(), expected);
}

// Starting each run's data one value higher makes every run's flash content differ from the
// previous run's.
TEST_F(ProgramControllerTest, TenRunsInARowEachProgramTheBoard)
{
    for (int run = 1; run <= 10; ++run) {
        SCOPED_TRACE(run);
        const std::vector<std::uint8_t> data = counting(48, static_cast<std::uint8_t>(run));
        ASSERT_TRUE(ProgramController(ctx, {hexFile({{A, data}}), true, false, false}));
        EXPECT_TRUE(messages().empty());
        EXPECT_EQ(flash(A, 48), data);
        EXPECT_EQ(bench.controller().startedAt(), A);
    }
}

TEST_F(ProgramControllerTest, TwoElementsStartAtTheSecondOnesAddress)
{
    // The second element begins 0x1000 bytes above the first and carries only 4 bytes.
    ASSERT_TRUE(ProgramController(ctx, {hexFile({{A, counting(16)}, {A + 0x1000, counting(4)}}), true, false, false}));
    std::optional<std::uint32_t> started;
    bench.withController([&](SimController& c) { started = c.startedAt(); });
    EXPECT_EQ(started, A + 0x1000);

    // After GO the board runs the image, so it is powered back into its ROM bootloader before the
    // next session.
    bench.withController([](SimController& c) { c.powerOnInRomBootloader(0); });
    // With start off and verify on, the last report is the block line with length 16 and no start
    // line.
    ASSERT_TRUE(ProgramController(ctx, {hexFile({{A, counting(16)}}), false, false, true}));
    EXPECT_EQ(report.back(), QStringLiteral("08000200 16")) << "without start no GO";
}

TEST_F(ProgramControllerTest, ALineTheLibraryHoldsOpenAlreadyCountsAsOpened)
{
    // Left open by an earlier caller (here a line straight to the same board): COM_Open answers
    // 2, and the programming goes on over it.
    SimControllerLine wire(bench.controller(), clock);
    // The direct wire replaces the serial transport, and `COM_Open` on it leaves the line open
    // before `ProgramController` runs.
    ASSERT_EQ(libs.stbl.STBL_SetTransport(&wire.transport()), STBL_OK);
    ASSERT_EQ(libs.stbl.COM_Open(), STBL_OK);
    ASSERT_TRUE(ProgramController(ctx, {hexFile({{A, counting(16)}}), true, false, false}));
    EXPECT_TRUE(messages().empty());
    EXPECT_EQ(flash(A, 16), counting(16));
}

TEST_F(ProgramControllerTest, UnprotectReplacesTheEraseAndTheBoardRestartsFromItsBootLine)
{
    // Counts how often the board received a given command byte.
    const auto count = [this](std::uint8_t code) {
        const auto& c = bench.controller().commands();
        return std::count(c.begin(), c.end(), code);
    };
    // On the adapter the boot line is low for the session: the unprotected (and so erased) board
    // restarts from its blank flash and answers no more, as a real one does.
    bench.controller().setReadoutProtected(true);
    // Known content under the protection shows afterwards that unprotecting wiped it.
    bench.controller().loadFlash(A, counting(16, 0x40));
    EXPECT_FALSE(ProgramController(ctx, {hexFile({{A, counting(16)}}), true, true, false}));
    EXPECT_EQ(messages(), std::vector<QString>{QStringLiteral("Fehler: STBL_READOUT_PERM_UNPROTECT")});
    EXPECT_FALSE(bench.controller().readoutProtected());
    EXPECT_EQ(bench.controller().startedAt(), SimController::FlashBase);
    EXPECT_EQ(flash(A, 16), std::vector<std::uint8_t>(16, 0xFF)) << "the protection took the content with it";
    // With unprotect requested, no separate erase command is sent.
    EXPECT_EQ(count(STBL_CMD_ERASE), 0);

    // The next run, without the tick, programs the board that is unprotected now.
    prompts.clear();
    ASSERT_TRUE(ProgramController(ctx, {hexFile({{A, counting(16)}}), true, false, false}));
    EXPECT_EQ(flash(A, 16), counting(16));

    // A board whose boot pin is strapped to the ROM comes back into the bootloader and goes on.
    SimProductionBench pty{clock, nullptr, true, SimTty::Kind::PseudoTerminal};
    ProgramContext c = contextFor(pty);
    pty.controller().powerOnInRomBootloader(0);
    pty.controller().setReadoutProtected(true);
    ASSERT_TRUE(ProgramController(c, {hexFile({{A, counting(16)}}), true, true, false}));
    const auto f = pty.controller().flash().subspan(A - SimController::FlashBase, 16);
    EXPECT_EQ(std::vector<std::uint8_t>(f.begin(), f.end()), counting(16));
}

TEST_F(ProgramControllerTest, AProtectedBoardRefusesTheErase)
{
    bench.controller().setReadoutProtected(true);
    EXPECT_FALSE(ProgramController(ctx, {hexFile({{A, counting(16)}}), true, false, false}));
    EXPECT_EQ(messages().back(), QStringLiteral("Fehler beim Löschen des Controllers"));
}

TEST_F(ProgramControllerTest, PortNumberAndDeviceFromTheSettings)
{
    struct Case { const char* ini; int number; QString device; };
    const std::vector<Case> cases = {
        {"[Fertigung]\r\nComPortNr=260\r\n", 4, QStringLiteral("/dev/ttyS3")},
        {"[Fertigung]\r\n", 1, QStringLiteral("/dev/ttyS0")},
        {"[Fertigung]\r\nComPortNr=2\r\nComPortDevice=/dev/ttyUSB0\r\n", 2, QStringLiteral("/dev/ttyUSB0")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.ini);
        const QString ini = dir.filePath(QStringLiteral("pressdiag.ini"));
        QFile f(ini);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(c.ini);
        f.close();
        const ControllerPort port = ControllerPort::fromSettings(ini);
        EXPECT_EQ(port.number, c.number);
        EXPECT_EQ(port.name(), QStringLiteral("COM%1").arg(c.number));
        EXPECT_EQ(port.openName(), c.device);
    }
}

TEST_F(ProgramControllerTest, TheLibraryOpensTheConfiguredPort)
{
    ctx.portSettings.number = 4;
    ASSERT_TRUE(ProgramController(ctx, {hexFile({{A, counting(16)}}), true, false, false}));
    // Both opens go to the configured device.
    EXPECT_EQ(bench.tty().opened, (std::vector<std::string>{"/dev/ttyS3", "/dev/ttyS3"})) << "the program, then the library";
}

TEST_F(ProgramControllerTest, APortNumberWithoutADeviceIsNamedInTheMessage)
{
    // "ComPortNr" 256 (or text) keeps 0 in its low 8 bits: no port has that number.
    struct Case { int number; QString device; QString message; };
    const std::vector<Case> cases = {
        {0, {}, QStringLiteral("Fehler beim Öffnen von COM0")},
        {3, {}, QStringLiteral("Fehler beim Öffnen von COM3 (/dev/ttyS2)")},
        {1, QStringLiteral("/dev/ttyUSB7"), QStringLiteral("Fehler beim Öffnen von COM1 (/dev/ttyUSB7)")},
    };
    // The simulated adapter now answers only at a path none of the cases names, so each open
    // fails.
    bench.tty().path = "/dev/ttyUSB0";
    for (const Case& c : cases) {
        prompts.clear();
        ctx.portSettings.number = c.number;
        ctx.portSettings.device = c.device;
        EXPECT_FALSE(ProgramController(ctx, {hexFile({{A, counting(16)}}), true, false, false}));
        EXPECT_EQ(messages(), std::vector<QString>{c.message});
    }
}

TEST_F(ProgramControllerTest, FailuresShowTheirMessageAndStop)
{
    struct Case {
        const char* name;
        std::function<void(ProgramControllerTest&)> arrange;
        QString message;
    };
    const std::vector<Case> cases = {
        {"port cannot be opened", [](ProgramControllerTest& t) { t.bench.tty().refuseOpen = true; },
         QStringLiteral("Fehler beim Öffnen von COM1 (/dev/ttyS0)")},
        {"no answer", [](ProgramControllerTest& t) { t.bench.withController([](SimController& c) { c.setFault(SimControllerFault::Silent); }); },
         QStringLiteral("Keine Antwort vom Controller")},
        {"unknown controller", [](ProgramControllerTest& t) { t.bench.withController([](SimController& c) { c.setFault(SimControllerFault::WrongSync); }); },
         QStringLiteral("Unbekannter Controller")},
        {"version query refused", [](ProgramControllerTest& t) { t.bench.withController([](SimController& c) { c.setFault(SimControllerFault::NackCommand, STBL_CMD_GET); }); },
         QStringLiteral("Fehler beim Lesen der Bootloaderversion")},
        {"NACK during the download", [](ProgramControllerTest& t) { t.bench.withController([](SimController& c) { c.setFault(SimControllerFault::NackCommand, STBL_CMD_WRITE_MEMORY, 1); }); },
         QString::asprintf("Fehler beim Download: %02X", STBL_ERR_NACK)},
        {"unprotect refused", [](ProgramControllerTest& t) { t.bench.withController([](SimController& c) { c.setFault(SimControllerFault::NackCommand, STBL_CMD_READOUT_UNPROTECT); }); },
         QStringLiteral("Fehler: STBL_READOUT_PERM_UNPROTECT")},
    };
    // Prompts, open refusal and fault are reset before each arrangement, so only the case's own
    // failure is in force.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        prompts.clear();
        bench.tty().refuseOpen = false;
        bench.controller().setFault(SimControllerFault::None);
        c.arrange(*this);
        // Only the unprotect case asks for unprotect, because otherwise that command is never sent
        // and its refusal could not show.
        const bool unprotect = std::string(c.name) == "unprotect refused";
        EXPECT_FALSE(ProgramController(ctx, {hexFile({{A, counting(32)}}), true, unprotect, false}));
        ASSERT_EQ(messages().size(), 1u);
        EXPECT_EQ(messages()[0], c.message);
        // Every failure message carries the same caption.
        EXPECT_EQ(prompts.messages()[0].caption, ControllerMessageCaption());
    }
}

TEST_F(ProgramControllerTest, AHexFileWithoutAnImageLeavesTheBoardUntouched)
{
    // The board holds its USB bootloader; a mistyped or damaged file must not cost it.
    const SimImageBlock held = SimControllerImage(2048, true);
    bench.controller().loadFlash(held.address, held.data);
    const std::string whole = SimIntelHex(std::vector<SimImageBlock>{{A, counting(64)}});
    struct Case { const char* name; std::optional<std::string> text; };
    const std::vector<Case> cases = {
        {"missing", std::nullopt},
        {"empty", std::string()},
        {"end record only", std::string(":00000001FF\r\n")},
        {"cut off before its end record", whole.substr(0, whole.rfind(":00000001FF"))},
        {"cut off in a record", whole.substr(0, whole.size() / 2)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        prompts.clear();
        const QString path = dir.filePath(QStringLiteral("case.hex"));
        // Removing any earlier `case.hex` makes the "missing" case really missing.
        QFile::remove(path);
        if (c.text) {
            QFile f(path);
            ASSERT_TRUE(f.open(QIODevice::WriteOnly));
            f.write(c.text->data(), static_cast<qint64>(c.text->size()));
        }
        EXPECT_FALSE(ProgramController(ctx, {path, true, false, false}));
        // All five cases, including present but unusable files, yield the same not-found message,
        // and the check happens before any port is opened.
        EXPECT_EQ(messages(), std::vector<QString>{QStringLiteral("HEX-File %1 nicht gefunden").arg(path)});
        EXPECT_TRUE(bench.tty().opened.empty()) << "the port was never touched";
        EXPECT_EQ(flash(held.address, held.data.size()), held.data);
        EXPECT_TRUE(bench.controller().commands().empty());
    }
}

TEST_F(ProgramControllerTest, VerifyNamesTheFirstDifferingAddress)
{
    // A first run with verify succeeds on a healthy board, showing that the second run's failure
    // comes only from the fault.
    ASSERT_TRUE(ProgramController(ctx, {hexFile({{A, counting(40)}}), false, false, true}));
    bench.withController([](SimController& c) {
        c.powerOnInRomBootloader(0);
        c.setFault(SimControllerFault::CorruptWrite);
    });
    EXPECT_FALSE(ProgramController(ctx, {hexFile({{A, counting(40)}}), false, false, true}));
    // The reported address is `A + 5`.
    EXPECT_EQ(messages().back(), QStringLiteral("Fehler beim Vergleich an Adresse 08000205"));
}

TEST_F(ProgramControllerTest, APseudoTerminalWithoutModemLinesOrParitySkipsTheSequenceWithADebugLine)
{
    SimProductionBench pty{clock, nullptr, true, SimTty::Kind::PseudoTerminal};
    ProgramContext c = contextFor(pty);
    // Nothing can switch it into the bootloader: it must be waiting there already.
    pty.controller().powerOnInRomBootloader(0);
    ASSERT_TRUE(ProgramController(c, {hexFile({{A, counting(16)}}), true, false, false}));
    EXPECT_TRUE(pty.tty().lineHistory().empty());
    // The pseudo-terminal cannot keep even parity, so the port runs without it.
    EXPECT_EQ(pty.tty().settings().parity, SerialParity::None) << "the even parity asked for is dropped";
    ASSERT_FALSE(debug.empty());
    EXPECT_TRUE(debug[0].contains(QStringLiteral("sequence skipped")));
}

TEST(ControllerLibraries, MissingLibrariesAndEntryPointsAreNamed)
{
    QTemporaryDir empty;
    ControllerLibraries none{QStringList{empty.path()}};
    // With no library in the folder, the bootloader library is named first.
    EXPECT_EQ(none.load(), QStringLiteral("libSTBLLIB.so nicht geladen"));
    EXPECT_FALSE(none.loaded());

    // The image library where the bootloader library is expected: it lacks every STBL entry point.
    QTemporaryDir wrong;
    QFile::copy(QStringLiteral(PRESSDIAG_LIBRARY_DIR "/libFILES.so"), wrong.filePath(QStringLiteral("libSTBLLIB.so")));
    ControllerLibraries mixed{QStringList{wrong.path()}};
    // The file opens as `libSTBLLIB.so`, so the missing `libFILES.so` is reported next. Both files
    // are thus opened before any entry point is looked up.
    EXPECT_EQ(mixed.load(), QStringLiteral("libFILES.so nicht geladen"));
    QFile::copy(QStringLiteral(PRESSDIAG_LIBRARY_DIR "/libFILES.so"), wrong.filePath(QStringLiteral("libFILES.so")));
    // Once both files exist, resolving entry points finds `SetCOMSettings` absent from the wrong
    // file.
    EXPECT_EQ(mixed.load(), QStringLiteral("Fehler beim Laden der Funktion 'SetCOMSettings' aus der libSTBLLIB.so"));
    EXPECT_FALSE(mixed.loaded());

    QTemporaryDir swapped;
    QFile::copy(QStringLiteral(PRESSDIAG_LIBRARY_DIR "/libSTBLLIB.so"), swapped.filePath(QStringLiteral("libSTBLLIB.so")));
    QFile::copy(QStringLiteral(PRESSDIAG_LIBRARY_DIR "/libSTBLLIB.so"), swapped.filePath(QStringLiteral("libFILES.so")));
    ControllerLibraries other{QStringList{swapped.path()}};
    // With the bootloader library under both names, resolving reaches the image library and finds
    // `FILES_ImageFromFile` missing there.
    EXPECT_EQ(other.load(), QStringLiteral("Fehler beim Laden der Funktion 'FILES_ImageFromFile' aus der libFILES.so"));
}

}  // namespace

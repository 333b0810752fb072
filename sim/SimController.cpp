// The simulated controller's ROM bootloader: the command set of the real part, flash with NOR
// semantics (a write can only clear bits), readout protection and the restarts that go with it.
#include "sim/SimController.h"

#include <algorithm>
#include <cstring>

namespace {

// The single-byte acknowledge, negative acknowledge and synchronisation codes of the bootloader
// protocol.
constexpr std::uint8_t Ack = 0x79, Nack = 0x1F, Sync = 0x7F;
constexpr std::uint8_t CmdGet = 0x00, CmdGetVersion = 0x01, CmdGetId = 0x02, CmdRead = 0x11, CmdGo = 0x21,
                       CmdWrite = 0x31, CmdErase = 0x43, CmdWriteUnprotect = 0x73, CmdReadoutProtect = 0x82,
                       CmdReadoutUnprotect = 0x92;
// Both the list the Get command reports, in this order, and the set of codes onCommand accepts.
constexpr std::uint8_t OfferedCommands[] = {CmdGet, CmdGetVersion, CmdGetId, CmdRead, CmdGo,
                                            CmdWrite, CmdErase, CmdWriteUnprotect, CmdReadoutProtect, CmdReadoutUnprotect};
// How long the part takes to restart after a protection change; synchronisation bytes that
// arrive meanwhile are lost, as on the real part.
constexpr unsigned RestartMs = 20;
// The time a protection change takes before the part restarts.
constexpr unsigned OptionBytesMs = 30;

// XOR of all the bytes: the checksum used by the address, erase list and write fields.
std::uint8_t xorOf(std::span<const std::uint8_t> b)
{
    std::uint8_t x = 0;
    for (std::uint8_t v : b)
        x ^= v;
    return x;
}

}  // namespace

// The flash starts out erased, with every byte set to 0xFF.
SimController::SimController() : flash_(FlashSize, 0xFF) {}

void SimController::eraseAll() { std::fill(flash_.begin(), flash_.end(), std::uint8_t{0xFF}); }

// A direct load replaces the bytes instead of only clearing bits. Bytes outside the flash are
// skipped one by one.
void SimController::loadFlash(std::uint32_t address, std::span<const std::uint8_t> bytes)
{
    for (std::size_t i = 0; i < bytes.size(); ++i)
        if (inFlash(static_cast<std::uint32_t>(address + i), 1))
            flash_[address + i - FlashBase] = bytes[i];
}

// Only one fault is active at a time, and a new call replaces the previous one. after is the
// number of matching commands let through before the NACKs begin.
void SimController::setFault(SimControllerFault fault, std::uint8_t code, int after)
{
    fault_ = fault;
    faultCode_ = code;
    faultAfter_ = after;
}

void SimController::notify(SimBoardEvent e)
{
    if (onEvent)
        onEvent(e);
}

void SimController::answer(std::initializer_list<std::uint8_t> bytes, std::uint64_t at)
{
    answer(std::span<const std::uint8_t>(bytes.begin(), bytes.size()), at);
}

// The Silent fault drops every answer. Each byte is due no earlier than busyUntil_, so an answer
// given during an erase arrives only after it ends.
void SimController::answer(std::span<const std::uint8_t> bytes, std::uint64_t at)
{
    if (fault_ == SimControllerFault::Silent)
        return;
    const std::uint64_t due = std::max(at, busyUntil_);
    for (std::uint8_t b : bytes)
        out_.push_back({b, due});
}

std::optional<std::uint64_t> SimController::nextAnswerDue() const
{
    if (out_.empty())
        return std::nullopt;
    return out_.front().due;
}

// Pending bytes are returned in order, stopping at the first one not yet due.
std::vector<std::uint8_t> SimController::takeAnswers(std::uint64_t nowUs)
{
    std::vector<std::uint8_t> bytes;
    while (!out_.empty() && out_.front().due <= nowUs) {
        bytes.push_back(out_.front().byte);
        out_.pop_front();
    }
    return bytes;
}

std::optional<std::uint8_t> SimController::takeAnswer(std::uint64_t nowUs)
{
    if (out_.empty() || out_.front().due > nowUs)
        return std::nullopt;
    const std::uint8_t b = out_.front().byte;
    out_.pop_front();
    return b;
}

// A rising DTR resets the part. A falling DTR boots it, with RTS sampled at that moment because
// rts_ is updated first. Any change of the lines clears bootStrapped_.
void SimController::setLines(bool dtr, bool rts, std::uint64_t nowUs)
{
    bootStrapped_ = false;
    const bool released = dtr_ && !dtr;
    const bool pressed = !dtr_ && dtr;
    dtr_ = dtr;
    rts_ = rts;
    if (pressed)
        reset(nowUs);
    else if (released)
        boot(nowUs);
}

// A reset drops any pending answers and waits for a new synchronisation byte.
void SimController::reset(std::uint64_t)
{
    mode_ = Mode::Reset;
    out_.clear();
    step_ = Step::Sync;
    notify(SimBoardEvent::HeldInReset);
}

// bootStrapped_ keeps the part in the ROM bootloader across a protection-change restart, as
// checked in onCommand.
void SimController::powerOnInRomBootloader(std::uint64_t nowUs)
{
    bootStrapped_ = true;
    out_.clear();
    busyUntil_ = nowUs;
    mode_ = Mode::Rom;
    step_ = Step::Sync;
}

bool SimController::holdsUsbBootloader() const
{
    // The tag is searched for in the first page only.
    const std::size_t n = std::strlen(UsbBootloaderTag);
    const auto first = flash_.begin(), end = flash_.begin() + PageSize;
    return std::search(first, end, UsbBootloaderTag, UsbBootloaderTag + n) != end;
}

void SimController::boot(std::uint64_t nowUs)
{
    out_.clear();
    busyUntil_ = nowUs;
    // With RTS high at release, the part enters the ROM bootloader; otherwise it runs from the
    // start of flash.
    if (rts_) {
        mode_ = Mode::Rom;
        step_ = Step::Sync;
        notify(SimBoardEvent::RomBootloader);
        return;
    }
    mode_ = Mode::Running;
    startedAt_ = FlashBase;
    notify(holdsUsbBootloader() ? SimBoardEvent::UsbBootloader : SimBoardEvent::BlankOrUnknown);
}

bool SimController::inFlash(std::uint32_t address, std::uint32_t length) const
{
    // The sum is done in 64 bits, so an address near the top of the 32-bit range cannot wrap round
    // and pass the check.
    return address >= FlashBase && std::uint64_t{address} + length <= std::uint64_t{FlashBase} + FlashSize;
}

std::uint64_t SimController::eraseUs() const
{
    // Converts milliseconds to microseconds, using the slower time while the SlowErase fault is
    // set.
    return std::uint64_t{fault_ == SimControllerFault::SlowErase ? slowEraseMs : MassEraseMs} * 1000u;
}

// Example with after = 2: the first two matching commands pass and the third is NACKed, as is
// every one after it, since the counter stays at zero.
bool SimController::faultNacks(std::uint8_t code)
{
    if (fault_ != SimControllerFault::NackCommand || code != faultCode_)
        return false;
    if (faultAfter_ > 0) {
        --faultAfter_;
        return false;
    }
    return true;
}

void SimController::receive(std::span<const std::uint8_t> bytes, std::uint64_t nowUs)
{
    for (std::uint8_t b : bytes)
        onByte(b, nowUs);
}

void SimController::onByte(std::uint8_t b, std::uint64_t now)
{
    // Outside the ROM bootloader, incoming bytes are ignored.
    if (mode_ != Mode::Rom)
        return;
    switch (step_) {
    case Step::Sync:
        // Until it has seen the synchronisation byte the bootloader listens to nothing else; while
        // it restarts it hears nothing at all.
        if (b != Sync || now < busyUntil_)
            return;
        // With WrongSync a 0x00 byte is answered, yet the parser still moves on to wait for a
        // command.
        if (fault_ == SimControllerFault::WrongSync)
            answer({0x00}, now);
        else
            answer({Ack}, now);
        step_ = Step::Command;
        return;
    case Step::Command:
        // A repeated synchronisation byte is NACKed, and the parser keeps waiting for a command.
        if (b == Sync) {
            answer({Nack}, now);  // synchronised already
            return;
        }
        command_ = b;
        step_ = Step::Complement;
        return;
    case Step::Complement:
        step_ = Step::Command;
        // The step is reset before the check, so after a NACK the next byte is read as a new
        // command.
        if (b != static_cast<std::uint8_t>(command_ ^ 0xFF)) {
            answer({Nack}, now);
            return;
        }
        // Every command with a correct complement is recorded, even one that onCommand goes on to
        // NACK.
        commands_.push_back(command_);
        onCommand(command_, now);
        return;
    case Step::Address:
    case Step::EraseCount:
    case Step::EraseList:
    case Step::WriteCount:
    case Step::WriteData:
    case Step::ReadCount:
        collect_.push_back(b);
        if (collect_.size() < need_)
            return;
        break;
    }

    // A complete field.
    const Step step = step_;
    // Each handler ends the command unless it sets a new step for another field.
    step_ = Step::Command;
    switch (step) {
    case Step::Address:
        onAddress(now);
        return;
    case Step::EraseCount:
        // A first byte of 0xFF means a whole-flash erase, and one more byte, which must be 0x00,
        // is expected. command_ is reused as the marker for this case.
        if (collect_[0] == 0xFF) {  // whole flash: 0xFF and its complement
            collect_.clear();
            need_ = 1;
            step_ = Step::EraseList;
            command_ = 0xFF;
        } else {
            // collect_ keeps the count byte, so the checksum covers it. Count 1 means two pages,
            // so four bytes are collected: the count, two pages and the checksum.
            need_ = collect_[0] + 3u;  // the count, its pages and the checksum
            step_ = Step::EraseList;
            command_ = CmdErase;
        }
        return;
    case Step::EraseList:
        if (command_ == 0xFF) {
            if (collect_[0] != 0x00) {
                answer({Nack}, now);
                return;
            }
            eraseAll();
        } else {
            // collect_ = count, pages..., checksum
            if (xorOf(std::span(collect_).first(collect_.size() - 1)) != collect_.back()) {
                answer({Nack}, now);
                return;
            }
            // Page numbers beyond the flash are skipped silently. Page p clears the bytes from p *
            // PageSize onwards.
            for (std::size_t i = 1; i + 1 < collect_.size(); ++i)
                if (collect_[i] < FlashSize / PageSize)
                    std::fill_n(flash_.begin() + collect_[i] * PageSize, PageSize, std::uint8_t{0xFF});
        }
        // Extending busyUntil_ delays this Ack until the erase has finished, and synchronisation
        // bytes are ignored until then.
        busyUntil_ = std::max(busyUntil_, now) + eraseUs();
        answer({Ack}, now);
        return;
    case Step::WriteCount: {
        // As with the erase list, the count byte stays in collect_. Count N is followed by N + 1
        // data bytes and a checksum.
        need_ = collect_[0] + 3u;  // count, data, checksum
        step_ = Step::WriteData;
        return;
    }
    case Step::WriteData: {
        const std::uint32_t n = collect_[0] + 1u;
        // The checksum covers the count and the data. Count 3 gives four bytes, and the length
        // must be a multiple of four and fit in the flash.
        if (xorOf(std::span(collect_).first(n + 1)) != collect_.back() || n % 4 != 0 || !inFlash(address_, n)) {
            answer({Nack}, now);
            return;
        }
        for (std::uint32_t i = 0; i < n; ++i)
            flash_[address_ - FlashBase + i] &= collect_[1 + i];
        // Writes longer than five bytes get the low bit of their sixth byte flipped.
        if (fault_ == SimControllerFault::CorruptWrite && n > 5)
            flash_[address_ - FlashBase + 5] ^= 0x01;
        ++writes_;
        answer({Ack}, now);
        return;
    }
    case Step::ReadCount: {
        // The count must be followed by its complement. n then runs from 1 to 256 bytes.
        if (static_cast<std::uint8_t>(collect_[0] ^ 0xFF) != collect_[1]) {
            answer({Nack}, now);
            return;
        }
        const std::uint32_t n = collect_[0] + 1u;
        if (!inFlash(address_, n)) {
            answer({Nack}, now);
            return;
        }
        answer({Ack}, now);
        // The data follows the Ack directly, with no Ack after it.
        answer(std::span<const std::uint8_t>(flash_).subspan(address_ - FlashBase, n), now);
        return;
    }
    default:
        return;
    }
}

void SimController::onCommand(std::uint8_t code, std::uint64_t now)
{
    const bool known = std::find(std::begin(OfferedCommands), std::end(OfferedCommands), code) != std::end(OfferedCommands);
    // Under readout protection, read, write, go and erase are NACKed. The get, identity and
    // protection commands still work.
    const bool lockedOut = readoutProtected_ && (code == CmdRead || code == CmdWrite || code == CmdGo || code == CmdErase);
    if (!known || lockedOut || faultNacks(code)) {
        answer({Nack}, now);
        return;
    }
    const auto expect = [this](Step s, std::size_t n) {
        collect_.clear();
        need_ = n;
        step_ = s;
    };
    switch (code) {
    case CmdGet: {
        // Reply layout: Ack, the number of offered commands, the version, the codes themselves,
        // then a final Ack.
        std::vector<std::uint8_t> a{Ack, static_cast<std::uint8_t>(std::size(OfferedCommands)), BootloaderVersion};
        a.insert(a.end(), std::begin(OfferedCommands), std::end(OfferedCommands));
        a.push_back(Ack);
        answer(a, now);
        return;
    }
    case CmdGetVersion:
        answer({Ack, BootloaderVersion, 0x00, 0x00, Ack}, now);
        return;
    case CmdGetId:
        // A byte 0x01 followed by the product id, high byte first.
        answer({Ack, 0x01, static_cast<std::uint8_t>(ProductId >> 8), static_cast<std::uint8_t>(ProductId), Ack}, now);
        return;
    case CmdRead:
    case CmdGo:
    case CmdWrite:
        answer({Ack}, now);
        // The address field is five bytes: four address bytes and their XOR.
        expect(Step::Address, 5);
        return;
    case CmdErase:
        answer({Ack}, now);
        expect(Step::EraseCount, 1);
        return;
    case CmdReadoutUnprotect:
    case CmdReadoutProtect:
    case CmdWriteUnprotect: {
        answer({Ack}, now);
        // Every protection change takes the option-byte time, and removing readout protection also
        // takes an erase.
        std::uint64_t busy = OptionBytesMs * 1000u;
        if (code == CmdReadoutUnprotect) {
            eraseAll();  // removing the protection takes the content with it
            busy += eraseUs();
        }
        // A write unprotect leaves the readout state as it was.
        readoutProtected_ = code == CmdReadoutProtect ? true : (code == CmdReadoutUnprotect ? false : readoutProtected_);
        busyUntil_ = std::max(busyUntil_, now) + busy;
        // This second Ack is due after the busy time, because busyUntil_ has already been moved
        // forward.
        answer({Ack}, now);
        // The part restarts from where its boot line says at that moment: the ROM bootloader,
        // which must be synchronised again, or the flash (blank after an unprotect).
        busyUntil_ += RestartMs * 1000u;
        // After the restart, synchronisation bytes that arrive before busyUntil_ are ignored.
        step_ = Step::Sync;
        // With RTS high, or after powerOnInRomBootloader, the part stays in the ROM bootloader and
        // waits for a new synchronisation byte.
        if (!rts_ && !bootStrapped_) {
            mode_ = Mode::Running;
            startedAt_ = FlashBase;
            notify(holdsUsbBootloader() ? SimBoardEvent::UsbBootloader : SimBoardEvent::BlankOrUnknown);
        }
        return;
    }
    default:
        answer({Nack}, now);
        return;
    }
}

void SimController::onAddress(std::uint64_t now)
{
    if (xorOf(std::span(collect_).first(4)) != collect_[4]) {
        answer({Nack}, now);
        return;
    }
    // The address is sent most significant byte first.
    address_ = (std::uint32_t{collect_[0]} << 24) | (std::uint32_t{collect_[1]} << 16) |
               (std::uint32_t{collect_[2]} << 8) | collect_[3];
    // Only the first byte is checked here; the read and write steps check the full length later.
    if (!inFlash(address_, 1)) {
        answer({Nack}, now);
        return;
    }
    answer({Ack}, now);
    collect_.clear();
    switch (command_) {
    case CmdWrite:
        need_ = 1;
        step_ = Step::WriteCount;
        return;
    case CmdRead:
        need_ = 2;
        step_ = Step::ReadCount;
        return;
    case CmdGo:
        mode_ = Mode::Running;
        startedAt_ = address_;
        // The USB bootloader is reported only when the jump goes to the start of flash and the tag
        // is there.
        notify(address_ == FlashBase && holdsUsbBootloader() ? SimBoardEvent::UsbBootloader : SimBoardEvent::BlankOrUnknown);
        return;
    default:
        return;
    }
}

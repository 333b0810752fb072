// The simulated production test adapter: the controller board with its ROM bootloader behind a
// serial device (the tty model, a USB serial adapter whose DTR resets the board and whose RTS
// selects its boot source), and the tool's USB side. A board started into its USB bootloader
// appears on the simulated HID bus in bootloader mode; held in reset it leaves the bus.
// Everything runs on the caller's thread and clock: on the real clock the line keeps its pace.
#pragma once

#include "sim/SimController.h"
#include "sim/SimTty.h"

#include <functional>

class Clock;
class SimulatedTool;

class SimProductionBench {
public:
    // tool: the simulated tool whose USB presence follows the board (may be null). The board
    // starts programmed with the sample USB bootloader unless blank is set.
    SimProductionBench(Clock& clock, SimulatedTool* tool = nullptr, bool blank = false,
                       SimTty::Kind kind = SimTty::Kind::UsbAdapter);

    void withController(const std::function<void(SimController&)>& f) { f(controller_); }
    SimController& controller() { return controller_; }
    SimTty& tty() { return tty_; }

    // The program's own port handling and the bootloader library each open the device through
    // their own opener, as two opens of one device node.
    SerialPort& programPort() { return programPort_; }
    SerialPort& libraryPort() { return libraryPort_; }

private:
    void apply(SimBoardEvent e);

    SimulatedTool* tool_;
    SimController controller_;
    SimTty tty_;
    SimTtyPort programPort_{tty_};
    SimTtyPort libraryPort_{tty_};
};

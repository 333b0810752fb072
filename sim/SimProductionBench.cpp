// The simulated adapter: the board's events reach the tool.
#include "sim/SimProductionBench.h"

#include "sim/SimSampleImages.h"
#include "sim/SimulatedTool.h"

SimProductionBench::SimProductionBench(Clock& clock, SimulatedTool* tool, bool blank, SimTty::Kind kind)
    : tool_(tool), tty_(clock, kind, &controller_)
{
    if (!blank) {
        // Programmed once before: the sample USB bootloader is in flash.
        const SimImageBlock bl = SimControllerImage(12 * 1024, true);
        controller_.loadFlash(bl.address, bl.data);
    }
    controller_.onEvent = [this](SimBoardEvent e) { apply(e); };
}

void SimProductionBench::apply(SimBoardEvent e)
{
    if (!tool_)
        return;
    switch (e) {
    case SimBoardEvent::HeldInReset:
        tool_->unplug();
        break;
    case SimBoardEvent::UsbBootloader:
        tool_->enterBootloader();
        break;
    case SimBoardEvent::RomBootloader:
    case SimBoardEvent::BlankOrUnknown:
        break;
    }
}
